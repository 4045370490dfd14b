#pragma once
// Every cutscene of the game, for the scene registry; their ids are listed in SceneIds.h.
#include "game/movies/general/IntroductionMovie.h"
#include "game/movies/house/CreditMovie.h"
#include "game/movies/house/EndingMovie.h"
#include "game/movies/house/OldGuyTalkMoreMovie.h"
#include "game/movies/house/OldGuyTalkMovie.h"
#include "game/movies/house/ReleaseDogMovie.h"
#include "game/movies/house/WakeUpMovie.h"
