#pragma once
// The play-screen overlay on the canvas: the level progress bar near the top (current level on
// the left, next on the right, the fill between, the opponents-left line under it) and the
// praise popup of the player's hits in the upper middle of the screen.
#include "content/Layout.h"

namespace content {

// Adds the overlay as the canvas's next children and registers the "hud" dump section:
// {"progress": {"shown", "fill", "target", "prev", "next", "left"}, "wow": {"text", "streak", "scale"}}.
void BuildHudContent(engine::Scene& scene, engine::SceneObject& canvas);

}  // namespace content
