// The game's page: the same game as the desktop's program, on the web backend.
#include "app/web/GamePage.h"

int main() {
    startGamePage();
    return 0;
}
