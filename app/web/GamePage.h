#pragma once
// The game on the browser's page: its services, stage and frame loop, set up once and living as
// long as the page. The page (app/web/site/index.html) has loaded the content pack into /content
// and the saved games' folder into /saves before this runs.

// Starts the game; its clock runs `clockRate` times as fast as the browser's (1 for play).
void startGamePage(double clockRate = 1);
