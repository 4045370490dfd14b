#pragma once
// Whether this installation has run before. True when the install marker is in its store;
// when it is not, writes it, writes the store out at once and answers false, so exactly one
// run of an installation answers false.
namespace game {
bool checkInstallMarker();
}  // namespace game
