/*
 * Answers GET requests from a table of replies kept by URL, with no network. get() settles the
 * answer when the request is made and queues it; poll() counts the queued requests down and calls
 * back those that are due. Scripting or unscripting a URL therefore changes later requests but not
 * one already waiting. All the state is in the table, the queue and the list of requested URLs,
 * which only grows until it is cleared.
 */
#include "engine/backends/headless/FakeHttpService.h"

#include "engine/services/Trace.h"

#include <algorithm>

namespace eng {

namespace {
FakeHttpService::Reply errorReply(std::string error) {
    FakeHttpService::Reply r;
    r.status = 0;
    r.error = std::move(error);
    return r;
}
}  // namespace

void FakeHttpService::script(const std::string& url, Reply reply) { scripts_[url] = std::move(reply); }

void FakeHttpService::respond(const std::string& url, int status, std::string body, int delayPolls) {
    script(url, Reply{status, std::move(body), std::nullopt, delayPolls});
}

void FakeHttpService::fail(const std::string& url, std::string error, int delayPolls) {
    script(url, Reply{0, {}, std::move(error), delayPolls});
}

FakeHttpService::~FakeHttpService() {
    for (auto& p : pending_) p.request->cancel();
}

void FakeHttpService::unscript(const std::string& url) { scripts_.erase(url); }

std::size_t FakeHttpService::pending() const {
    return std::size_t(std::count_if(pending_.begin(), pending_.end(),
                                     [](const Pending& p) { return !p.request->done(); }));
}

std::shared_ptr<HttpRequest> FakeHttpService::get(const std::string& url, HttpCompletion onComplete,
                                                  HttpFailure onError) {
    requested_.push_back(url);
    auto request = std::make_shared<BasicHttpRequest>(url, std::move(onComplete), std::move(onError));
    auto scripted = scripts_.find(url);
    // The scheme test comes first, so a refused URL fails even when a script exists for it. The
    // reply is copied into the queue entry.
    Pending p{request,
              !isHttpUrl(url)               ? errorReply(kRefusedScheme)
              : scripted != scripts_.end() ? scripted->second
                                           : errorReply("could not connect (no script for this address)"),
              0};
    p.pollsLeft = std::max(0, p.reply.delayPolls);
    pending_.push_back(std::move(p));
    return request;
}

void FakeHttpService::poll() {
    // Due requests are taken out first, so that callbacks may start new ones;
    // those are delivered by a later poll.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The count is tested before it is lowered: a delay of 0 is due at the next poll, and a
        // delay of 2 lets two polls pass and is due at the third. Finished requests leave whatever
        // their count.
        if (it->request->done() || it->pollsLeft-- <= 0) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        // Tested again here because a callback earlier in this loop may have cancelled a request
        // that was already taken out.
        if (p.request->done()) continue;
        if (p.reply.error) {
            trace("http", "GET ", p.request->url(), " failed: ", *p.reply.error);
            p.request->fail(*p.reply.error);
        } else {
            p.request->complete(HttpResponse{p.reply.status, p.reply.body});
        }
    }
}

}  // namespace eng
