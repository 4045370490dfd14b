#pragma once
// What the game and its network helper (doctors-house-net) say to each other over two pipes:
// the game writes requests on the helper's standard input, the helper writes outcomes on its
// standard output. Both ends are our own programs, built together, on one machine: integers
// are in the machine's own byte order.
//
// A message is a frame:
//   u32 length   the bytes that follow (kind, id and payload), at least 9
//   u8  kind
//   u64 id       the request's number, given by the game, growing by one for each request
//   payload      by kind:
//     game → helper   'G' get      the URL
//                     'C' cancel   nothing
//     helper → game   'R' response i32 HTTP status, then the body
//                     'E' error    the error text
//                     'B' bye      nothing; id is the last request the helper read. It sends
//                                  this when it leaves after a while with nothing to do; the
//                                  game sends the requests after that id to a new helper.
// The settings (time-outs, the body cap) are the service's and are given on the helper's
// command line. The body cap is applied in the helper: a longer body never crosses the pipe.
//
// Each side reads a frame's length before anything else and refuses one longer than it can
// be: the helper a URL over kMaxUrlBytes, the game a body over the cap. A refused, unknown or
// short frame ends the exchange with that helper (the side that reads it traces why).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace eng::net {

inline constexpr std::size_t kHeaderBytes = 4;
inline constexpr std::size_t kMinFrame = 1 + 8;  // kind and id
inline constexpr std::size_t kMaxUrlBytes = 16 * 1024;
inline constexpr std::size_t kMaxErrorBytes = 4 * 1024;
inline constexpr const char* kHelperName = "doctors-house-net";

enum Kind : char { Get = 'G', Cancel = 'C', Response = 'R', Error = 'E', Bye = 'B' };

// Appends one frame to `out`.
inline void appendFrame(std::string& out, Kind kind, std::uint64_t id, std::string_view payload,
                        const std::int32_t* status = nullptr) {
    std::uint32_t length = std::uint32_t(kMinFrame + (status ? 4 : 0) + payload.size());
    char head[kHeaderBytes + kMinFrame + 4];
    std::memcpy(head, &length, 4);
    head[4] = char(kind);
    std::memcpy(head + 5, &id, 8);
    std::size_t headBytes = kHeaderBytes + kMinFrame;
    if (status) {
        std::memcpy(head + headBytes, status, 4);
        headBytes += 4;
    }
    out.append(head, headBytes);
    out.append(payload);
}

struct Frame {
    Kind kind{};
    std::uint64_t id = 0;
    std::string_view payload;  // into the buffer given to nextFrame
};

enum class Read { Frame, Incomplete, Damaged };

// Reads the frame at the start of `buffer`. Incomplete: more bytes are needed; Damaged: the
// length is under the least a frame holds or over `maxFrame`. `used` is the bytes the frame took.
inline Read nextFrame(std::string_view buffer, std::size_t maxFrame, Frame& frame, std::size_t& used) {
    if (buffer.size() < kHeaderBytes) return Read::Incomplete;
    std::uint32_t length = 0;
    std::memcpy(&length, buffer.data(), 4);
    if (length < kMinFrame || length > maxFrame) return Read::Damaged;
    if (buffer.size() < kHeaderBytes + length) return Read::Incomplete;
    frame.kind = Kind(buffer[4]);
    std::memcpy(&frame.id, buffer.data() + 5, 8);
    frame.payload = buffer.substr(kHeaderBytes + kMinFrame, length - kMinFrame);
    used = kHeaderBytes + length;
    return Read::Frame;
}

}  // namespace eng::net
