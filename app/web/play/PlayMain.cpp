// The game's page with the machine playing the story's route in it, from the loader to the
// walkthrough screen, in the language the page names: the playthrough of the desktop's program
// (app/playthrough), with the page's hand (WebHand). The page starts the play once the game runs.
#include <emscripten.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "app/playthrough/Playthrough.h"
#include "app/web/GamePage.h"
#include "app/web/play/PlayBridge.h"
#include "app/web/play/WebHand.h"
#include "engine/backends/web/WebPage.h"

namespace play {
namespace {

// The player's log, line by line to the page.
class PageLog : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c == '\n') {
            dh_play_line(line_.c_str());
            line_.clear();
        } else if (c != EOF) {
            line_ += char(c);
        }
        return c;
    }

private:
    std::string line_;
};

void playStory() {
    static WebHand hand(*eng::webPageStage());
    static PageLog lines;
    static std::ostream log(&lines);
    static Player player(parseRoute(storyRoute()), dh_play_language());
    player.setHand(&hand);
    player.setLog(&log);
    const bool ok = player.playAll();
    dh_play_finished(ok ? 1 : 0, player.error().c_str(), double(player.stepsPlayed()), double(hand.stage().framesRun()));
}

}  // namespace
}  // namespace play

extern "C" EMSCRIPTEN_KEEPALIVE void dh_play_start() { play::playStory(); }

int main() {
    startGamePage(dh_play_rate());
    EM_ASM(setTimeout(function () { Module['_dh_play_start'](); }, 0));
    return 0;
}
