#pragma once
// The move hint on the canvas: over the stick area a thumb drags in an endless figure of eight
// from a faint stick ring, under one short line, "Drag to run, lift to throw". Shown at every
// level start and hidden once the stick shows (or the level is lost). Registers the "tutorial"
// dump section: {"shown": bool}.
#include "content/Layout.h"

namespace game { class Joystick; }

namespace content {

void BuildTutorialContent(engine::SceneObject& canvas, game::Joystick& stick);

}  // namespace content
