#pragma once
// Counts the game's use on our server, without sending anything of the player's: it fetches
// the configuration document and then calls one address the document names, the tracking
// address every time the loader is built and this platform's install address on the first run
// after installation. Nothing waits for it and nothing is shown when it fails; the trace says
// what happened.
//
// A request lives on its own object, kept alive by the HTTP callbacks it is waiting for:
//     ServerManager::create()->tracking();
#include <cstddef>
#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/services/Http.h"

namespace game {

class ServerManager : public std::enable_shared_from_this<ServerManager> {
public:
    // The platform of this build ("ANDROID", "IOS", "BROWSER" or "DESKTOP"), a build setting.
    static const std::string OS;
    static constexpr const char* TRACKING = "tracking";
    static constexpr const char* TRACKING_OS = "trackingOS";
    static constexpr const char* kDocumentPath = "/velmont/configuration_7keys.xml";
    // The document is a few lines; anything longer is not ours.
    static constexpr std::size_t kMaxDocumentBytes = 64 * 1024;
    static constexpr std::size_t kMaxAddressBytes = 2048;
    static constexpr std::size_t kMaxInfoBytes = 4096;

    static std::shared_ptr<ServerManager> create();
    // The configuration server of this build followed by the document's path.
    static std::string documentUrl();
    // The server's address for tests and tools; empty restores the build's.
    static void setServerForTesting(std::string server);

    // Fetches the document, then calls its "trackingUrl".
    void tracking();
    // Fetches the document, then calls its "tracking_" + OS.
    void trackingOS();

    const std::string& action() const { return action_; }

    // What the document answers for an action: the address to call (empty when nothing is
    // called, with the reason), and the information texts when it has an "info" element.
    struct Reading {
        std::string address;
        std::string why;
        std::optional<std::vector<std::pair<std::string, std::string>>> info;
    };
    static Reading readDocument(std::string_view body, std::string_view action);
    // The attribute of the document that names the address for an action.
    static std::string addressAttribute(std::string_view action);

private:
    ServerManager() = default;
    void loadXML(const std::string& action);
    void documentArrived(const eng::HttpResponse& response);
    void failed(const std::string& step, const std::string& error);

    std::string action_;
    std::shared_ptr<eng::HttpRequest> request_;
};

}  // namespace game
