/*
 * Runs two HTTP GETs in a row: one for the configuration document, then one for the address that
 * document names for the chosen action. Both share request_, which is set while either is under
 * way and keeps a second action out. The callbacks carry a shared pointer to the object, so a
 * caller may drop its own at once. Reading the document is a separate static step that touches no
 * network and reports its reason in words.
 */
#include "game/managers/ServerManager.h"

#include "dh/BuildSettings.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/services/Xml.h"
#include "game/managers/GameStatus.h"

#include <sstream>

namespace game {

namespace {
std::string& serverOverride() {
    static std::string s;
    return s;
}

void traceServer(const auto&... parts) { eng::trace("server", parts...); }
}  // namespace

const std::string ServerManager::OS = dh::build::kPlatform;

// The constructor is private, which rules out make_shared. Shared ownership is required: loadXML
// calls shared_from_this(), which throws on an object that no shared_ptr owns.
std::shared_ptr<ServerManager> ServerManager::create() {
    return std::shared_ptr<ServerManager>(new ServerManager());
}

std::string ServerManager::documentUrl() {
    // The path begins with its own slash, so a server written as "host//" is cut to "host" before
    // the two are joined.
    std::string server = serverOverride().empty() ? dh::build::kConfigServer : serverOverride();
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + kDocumentPath;
}

void ServerManager::setServerForTesting(std::string server) { serverOverride() = std::move(server); }

// With OS "IOS", TRACKING_OS gives "tracking_IOS"; any other action, known or not, gives
// "trackingUrl".
std::string ServerManager::addressAttribute(std::string_view action) {
    if (action == TRACKING_OS) return "tracking_" + OS;
    return "trackingUrl";
}

void ServerManager::tracking() { loadXML(TRACKING); }
void ServerManager::trackingOS() { loadXML(TRACKING_OS); }

void ServerManager::loadXML(const std::string& action) {
    // A second action on the same object is dropped, not queued, until the first has finished or
    // failed. Two actions wanted together need an object each.
    if (request_) {
        traceServer("a request is already under way (", action_, "); ", action, " not sent");
        return;
    }
    action_ = action;
    const std::string url = documentUrl();
    if (!eng::isHttpUrl(url)) {
        traceServer(action_, ": the configuration server \"", url, "\" is not an http or https address");
        return;
    }
    auto self = shared_from_this();
    request_ = eng::services().http->get(
        url, [self](const eng::HttpResponse& r) { self->documentArrived(r); },
        [self](const std::string& e) { self->failed("document", e); });
}

void ServerManager::documentArrived(const eng::HttpResponse& response) {
    // Released first, so the object is free again on the early returns below and the slot is empty
    // for the second request.
    request_.reset();
    // An HTTP error such as 404 arrives here as an ordinary response, not through failed().
    if (response.status < 200 || response.status > 299) {
        traceServer(action_, ": the server answered ", response.status, "; no document");
        return;
    }
    Reading reading = readDocument(response.body, action_);
    // Taken over before the address is looked at, so the texts reach the game even when nothing is
    // called.
    if (reading.info) GameStatus::getInstance().infoTexts = std::move(*reading.info);
    if (reading.address.empty()) {
        traceServer(action_, ": ", reading.why);
        return;
    }
    const std::string target = reading.address;
    traceServer(action_, ": calling ", addressAttribute(action_));
    auto self = shared_from_this();
    // The answer's status and body are not read; its arrival just ends the request.
    request_ = eng::services().http->get(
        target, [self](const eng::HttpResponse&) { self->request_.reset(); },
        [self](const std::string& e) { self->failed("call", e); });
}

ServerManager::Reading ServerManager::readDocument(std::string_view body, std::string_view action) {
    Reading r;
    // Returns a copy of r with the reason filled in and the address still empty. Information texts
    // read before the failure stay in it.
    auto fail = [&r](auto&&... parts) {
        std::ostringstream s;
        (s << ... << parts);
        r.why = s.str();
        return r;
    };
    // Checked before parsing, so an oversized body costs no parser work.
    if (body.size() > kMaxDocumentBytes)
        return fail("the document is ", body.size(), " bytes, over ", kMaxDocumentBytes, "; ignored");
    pugi::xml_document doc;
    std::string error;
    if (!eng::parseXml(doc, std::string(body), &error, "configuration document"))
        return fail("the document is not well-formed XML (", error, "); nothing called");
    pugi::xml_node root = doc.document_element();
    if (pugi::xml_node info = root.child("info")) {
        std::vector<std::pair<std::string, std::string>> texts;
        for (const char* lang : {"cn", "en"}) {
            std::string text = eng::xmlText(info.child(lang));
            if (text.size() > kMaxInfoBytes) text.resize(kMaxInfoBytes);
            texts.emplace_back(lang, std::move(text));
        }
        r.info = std::move(texts);
    }
    const std::string attribute = addressAttribute(action);
    pugi::xml_attribute address = root.attribute(attribute.c_str());
    if (!address) return fail("the document has no ", attribute, "; nothing called");
    std::string target = address.value();
    if (target.size() > kMaxAddressBytes)
        return fail("the address in ", attribute, " is ", target.size(), " bytes long; not called");
    // The address comes from the fetched document, so it passes the same scheme test as the
    // configured server.
    if (!eng::isHttpUrl(target)) return fail("the address in ", attribute, " is not http or https; not called");
    r.address = std::move(target);
    return r;
}

// Reached from either request, with step "document" or "call". Nothing is retried; clearing
// request_ lets a later action start.
void ServerManager::failed(const std::string& step, const std::string& error) {
    request_.reset();
    // Nobody hears of it but the trace: the game goes on as without a network.
    traceServer(action_, ": the ", step, " failed: ", error);
}

}  // namespace game
