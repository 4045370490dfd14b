#pragma once
// Rasterised SVG art: each piece of art is rasterised once per raster scale and kept, keyed by
// its source key, so a new object showing the same art draws from the cache.
//
// The cache keeps its surfaces within a byte budget, dropping the least recently used ones
// that are neither on the screen (used by the last drawing or the one under way) nor prepared
// and still waiting to be shown: what stays is what was shown last (the room shown, the room
// just left, the overlay and the icons), and what was prepared for the next room. Art of a
// screen left earlier (the loader, once two rooms have followed it) goes first when room is
// needed. Art that cannot be read is traced once and then drawn as nothing.
//
// The budget follows the picture's size unless set: three pictures' worth of pixels (11 MiB at
// 1200 × 800), which holds a room, the room just left, the overlay and the icons; a walk
// between two of the house's rooms holds about 8 MiB.
//
// Art can be prepared ahead (prepare): a worker thread rasterises it while frames go on, and
// the first frame that shows it takes the finished raster (or waits for the one in progress,
// never rasterising it a second time). Room for it is made before it is rasterised, so the
// cache does not outgrow its budget while a room is on its way in; the room a raster will take
// is told from where the art draws, found once per art from a raster of 64 pixels across, as
// rasters keep no clear margins. Large rasters have pages of
// their own, given back to the system as soon as they are dropped.
//
// Art can also be fetched ahead of need (prefetch): what the player may see next (the rooms
// behind the current room's exits) is rasterised on the same worker while the screen rests,
// but only into room the cache can spare within its budget: it never pushes out art that is
// shown or prepared to be shown, nor art fetched ahead in the same round. Art fetched ahead
// waits for no showing: it is the first to go when the next screen needs the room.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/display/Art.h"

// cairo's own handle types, declared as cairo.h declares them, so that this header does not
// bring the drawing library's headers to those who include it.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _RsvgHandle RsvgHandle;
typedef struct _GError GError;

namespace eng {

class ArtCache {
public:
    struct Raster {
        cairo_surface_t* surface = nullptr;
        bool opaque = false;  // every pixel fully opaque
        // Where the surface's pixel (0, 0) lies in the art's whole raster: the clear margins
        // around what the art draws are not kept (a layer of a cutscene that fills the stage's
        // box with a face's mouth keeps the mouth alone).
        int x = 0, y = 0;
        // For each row of the surface, the longest run of fully opaque pixels in it, as
        // [begin, end) pairs: what the art hides of whatever lies under it. Left empty until
        // the renderer first asks (see CairoRenderer).
        mutable std::vector<int> opaqueRuns;
    };

    ArtCache() = default;
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    // The art rasterised at scaleX and scaleY pixels per stage unit across and down; the
    // surface's pixel (0, 0) is pixel (x, y) of the raster of the art's box. Very large rasters are made at
    // a smaller scale, answered in scaleX and scaleY. Null when the art cannot be drawn. The
    // surface stays valid until the end of the current frame (see endFrame).
    cairo_surface_t* surface(const ArtSource& art, double& scaleX, double& scaleY) {
        const Raster* r = raster(art, scaleX, scaleY);
        return r ? r->surface : nullptr;
    }
    const Raster* raster(const ArtSource& art, double& scaleX, double& scaleY);
    // The raster of the art at that scale (clamped as raster() clamps it) if it is held,
    // without making it or waiting for it; it counts as drawn now, as raster() does. Null when
    // it is not held.
    const Raster* held(const ArtSource& art, double& scaleX, double& scaleY);
    // Starts rasterising the art at that scale on the worker thread, unless it is cached or
    // under way; a cached raster counts as used now. Answers the bytes it will take (0 when
    // nothing was started).
    size_t prepare(const std::shared_ptr<const ArtSource>& art, double scaleX, double scaleY);
    // Starts rasterising the art on the worker thread as something that may be shown later,
    // if it fits the budget beside everything kept for this round (see beginPrefetch). Answers
    // the bytes it will take (0 when nothing was started). With `start` false it only claims
    // for this round a raster already held, so that nothing fetched later pushes it out.
    size_t prefetch(const std::shared_ptr<const ArtSource>& art, double scaleX, double scaleY, bool start = true);
    // Starts a round of fetching ahead: art fetched in earlier rounds may make room for this one.
    void beginPrefetch() { ++prefetchRound_; }
    // Waits until every prepared raster is finished and taken in (for tests and tools).
    void finishPrepared();
    // Starts the preparation of another screen: what the previous one prepared and never
    // showed is no longer kept for it.
    void beginPreparation();

    // Called after every frame: trims the cache to its budget.
    void endFrame();
    void clear();
    // A budget of its own, kept whatever the picture's size.
    void setBudgetBytes(size_t b) { budget_ = b, budgetSet_ = true; }
    // The budget for pictures of width × height pixels, unless one was set.
    void fitBudgetTo(int width, int height);
    size_t bytes() const { return bytes_; }
    size_t entries() const { return entries_.size(); }
    size_t budgetBytes() const { return budget_; }
    // Whether a raster of the art (at any scale) is held, and whether the one held was made
    // while drawing rather than prepared ahead.
    bool holds(const std::string& artKey, bool* madeWhileDrawing = nullptr) const;
    // How many rasterisations have been made since the cache was created, and how many of
    // them (and how many bytes) were made while drawing (not prepared ahead).
    uint64_t rasterisations() const { return rasterisations_; }
    uint64_t rasterisedWhileDrawing() const { return drawnRasterisations_; }
    uint64_t bytesRasterisedWhileDrawing() const { return drawnBytes_; }

private:
    struct Key {
        std::string art;
        double sx, sy;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Raster raster;
        size_t bytes = 0;
        uint64_t lastUsed = 0;   // drawn or prepared: the order in which entries go
        uint64_t lastDrawn = 0;  // 0 when never drawn
        bool madeWhileDrawing = false;
        bool awaitingShow = false;  // prepared for the screen on its way, not drawn since
        uint64_t prefetchRound = 0;  // the round of fetching ahead that last wanted it
    };
    struct Job {
        Key key;
        std::shared_ptr<const ArtSource> art;
        size_t bytes = 0;                    // expected
        cairo_surface_t* surface = nullptr;  // the result; null when it failed
        int x = 0, y = 0;                    // its place in the whole raster
    };
    // Thread-safe: touches nothing of the cache. The raster with its clear margins cut off
    // (see trimmed); x and y answer where it lies in the whole one. Only the pixels round what
    // the art paints are drawn, so that the pictures the drawing makes on its way (one for
    // each thing drawn with an opacity or a filter) are no larger than what it paints: the
    // document is cropped there (see drawCropped).
    static cairo_surface_t* rasterise(const ArtSource& art, double sx, double sy, std::string* why, int& x, int& y);
    // Pixels [x0, x1) × [y0, y1) of the art's whole raster.
    struct PixelBox {
        int x0, y0, x1, y1;
        bool operator==(const PixelBox&) const = default;
    };
    // The pixels round what the document paints, told from a raster of it 64 pixels across
    // (made from the same parsed document), within the whole box; the whole box when the
    // raster is small or the probe tells nothing.
    static PixelBox inkPixels(RsvgHandle* h, const ArtSource& art, double sx, double sy, PixelBox whole);
    // The document drawn into a surface holding those pixels of its whole raster; null (with
    // the library's reason) when it cannot be drawn.
    static cairo_surface_t* drawDocument(RsvgHandle* h, const ArtSource& art, double sx, double sy, PixelBox box,
                                         GError** err);
    // The document cropped to those pixels and drawn into a surface of them; null when it cannot
    // be cropped. The SVG library draws what it lays down at an opacity or through a filter into
    // pictures the size of the document's viewport, whatever the surface: cropped, the viewport
    // is the box.
    static cairo_surface_t* drawCropped(const ArtSource& art, double sx, double sy, PixelBox box);
    // The art's document inside one whose viewport is those pixels of its raster, at the same
    // place; empty when the document's root could not be placed so (a style sheet, a root
    // moved or sized otherwise than the art's box) or when it holds text.
    static std::string croppedDocument(const ArtSource& art, double sx, double sy, PixelBox box);
    // Whether the surface of those pixels paints on an edge of it that is not the whole box's.
    static bool paintsAtInnerEdge(cairo_surface_t* s, PixelBox box, PixelBox whole);
    // The part of the raster inside the box of its pixels that are not fully clear (a copy,
    // the raster itself when that would save little); x and y answer its top left.
    static cairo_surface_t* trimmed(cairo_surface_t* s, int& x, int& y);
    Entry& insert(Key key, cairo_surface_t* s, int x, int y);
    // Drops the least recently used entries that may go until the cache, with what is under
    // way and `incoming` more bytes, fits its budget.
    void makeRoom(size_t incoming);
    // The same, sparing what the current round of fetching ahead wants; false when the room
    // could not be made.
    bool makeRoomSparingRound(size_t incoming);
    // Drops the oldest of the candidates (last used, key) until `incoming` more bytes fit.
    void dropOldest(std::vector<std::pair<uint64_t, Key>>& old, size_t incoming);
    // Checks the art and the scale; the key, with the scale clamped, when it can be rasterised.
    bool keyFor(const std::shared_ptr<const ArtSource>& art, double sx, double sy, Key& key) const;
    // The bytes the art's raster at that scale will take, its clear margins cut off (where the
    // art draws is found once per art, from a small raster).
    size_t expectedBytes(const ArtSource& art, double sx, double sy);
    size_t enqueue(Key key, const std::shared_ptr<const ArtSource>& art, size_t bytes);
    // Neither on the screen (drawn by the last drawing or the one under way) nor waiting to be.
    bool evictable(const Entry& e) const { return !e.awaitingShow && e.lastDrawn + 1 < frame_; }
    void adoptFinished();
    void waitFor(const Key& key);
    void work();
    // Hands the memory freed by a batch of rasterising back to the system (where the allocator can).
    static void giveBackFreedMemory();
    static void clampScale(const ArtSource& art, double& sx, double& sy);

    std::unordered_map<Key, Entry, KeyHash> entries_;
    // The worker and its queue; queued_ and finished_ are shared with it under mutex_.
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queued_;
    std::vector<Job> finished_;
    std::unordered_set<Key, KeyHash> underWay_;  // queued, being made or finished but not taken in
    std::unordered_set<Key, KeyHash> forShow_;   // under way and prepared for a screen on its way
    uint64_t prefetchRound_ = 1;
    bool stopping_ = false;
    uint64_t drawnRasterisations_ = 0;
    std::unordered_set<std::string> broken_;  // art keys that failed, traced once
    std::unordered_map<std::string, Rect> inkBoxes_;  // where each art draws, in its box's units
    size_t bytes_ = 0;
    size_t underWayBytes_ = 0;  // expected bytes of the prepared rasters not yet taken in
    size_t budget_ = size_t(11) << 20;
    bool budgetSet_ = false;
    uint64_t drawnBytes_ = 0;
    uint64_t frame_ = 1;
    uint64_t rasterisations_ = 0;
};

}  // namespace eng
