#pragma once
// GameDump: the gameplay sections of the end-of-run state dump. Each section is written from the
// components' public accessors when the dump is built, so the rule code knows nothing of it; the
// scene content registers the sections once, while it builds the scene.
//
// The dump writes its sections in the order they were registered, and the content's own
// sections (HUD, screens, sounds, shell, shop) lie between the arena's and the fighters', so the
// two groups are registered at their own places in the build:
//   arena:    "borders", "camera", "props", "halves"
//   fighters: "saws", "fighters", "player", "bots", "activity", "joystick"
// A section whose component the scene does not hold is written empty; "joystick" is left out
// until the stick has started (on the first frame).

namespace game {

void RegisterArenaDump();
void RegisterFighterDump();

}  // namespace game
