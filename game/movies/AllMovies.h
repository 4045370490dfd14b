/*
 * Gathers the cutscene headers and lists their classes once as a macro, so that code needed for
 * each cutscene can be generated from one list. A new cutscene needs both its include and its
 * entry in the list.
 */
#pragma once
// Every cutscene of the game, for the scene registry.
#include "game/movies/general/IntroductionMovie.h"
#include "game/movies/house/BeAttackMovie.h"
#include "game/movies/house/CreditMovie.h"
#include "game/movies/house/DeadManMovie.h"
#include "game/movies/house/DogDrunkMovie.h"
#include "game/movies/house/EatMovie.h"
#include "game/movies/house/EndingMovie.h"
#include "game/movies/house/GetWaterMovie.h"
#include "game/movies/house/HiddenMovie.h"
#include "game/movies/house/HookMovie.h"
#include "game/movies/house/HouseUnlockMovie.h"
#include "game/movies/house/KichenBrokenMovie.h"
#include "game/movies/house/OldGuyMovie.h"
#include "game/movies/house/OldGuyTalkMoreMovie.h"
#include "game/movies/house/OldGuyTalkMovie.h"
#include "game/movies/house/OpenMirrorMovie.h"
#include "game/movies/house/ReleaseDogMovie.h"
#include "game/movies/house/ShowPadMovie.h"
#include "game/movies/house/ShowSlotMovie.h"
#include "game/movies/house/WakeUpMovie.h"

// X is applied to each class name with nothing in between, so it must bring its own separator:
// with X(T) defined as add<T>(); the list starts add<IntroductionMovie>(); add<HookMovie>();
#define DH_MOVIES(X)                                                                                             \
    X(IntroductionMovie) X(HookMovie) X(HouseUnlockMovie) X(ReleaseDogMovie) X(EatMovie) X(DogDrunkMovie)        \
    X(KichenBrokenMovie) X(HiddenMovie) X(BeAttackMovie) X(WakeUpMovie) X(DeadManMovie) X(GetWaterMovie)         \
    X(ShowPadMovie) X(ShowSlotMovie) X(OpenMirrorMovie) X(OldGuyMovie) X(OldGuyTalkMovie) X(OldGuyTalkMoreMovie) \
    X(EndingMovie) X(CreditMovie)
