#pragma once
// What the game asks of its screen clips, one constant each, so that the clip files, the
// contracts, the content check and the code that listens agree on one spelling.
namespace game::clips {

// A screen's segments start at labels named "INTRO" or "OUTRO" followed by their id.
inline constexpr const char* kIntro = "INTRO";
inline constexpr const char* kOutro = "OUTRO";
// A screen left by an outro id it has no segment for (a restart leaves by the empty id) plays
// on from this frame, which in every room lies inside the first outro.
inline constexpr int kRestartOutroFrame = 17;

// The events the clips send from their frames.
// A screen's intro or outro segment has played to its end.
inline constexpr const char* kFinishedIntro = "FINISHED_INTRO";
inline constexpr const char* kFinishedOutro = "FINISHED_OUTRO";
// A cutscene asks for its next subtitle line, and says when it is over.
inline constexpr const char* kUpdateSubtitle = "UPDATE_SUBTITLE";
inline constexpr const char* kMovieComplete = "MOVIE_COMPLETE";
// The presentation of a new item: the item appears, it has been shown, the presentation ends.
inline constexpr const char* kNewItem = "NEW_ITEM";
inline constexpr const char* kFinishedNewItem = "FINISHED_NEW_ITEM";
inline constexpr const char* kQuitNewItem = "QUIT_NEW_ITEM";

}  // namespace game::clips
