#pragma once
// The shell around play on the canvas: the back-key service, the settings button in the
// top-left corner with its panel of music, sounds and vibration switches, and the exit dialog
// the back key opens. Build last: the dialog sits above every other screen, the settings button
// above the start screen's tap area.
#include "content/Layout.h"

namespace content {

// Adds the back-key service to the scene and the settings and exit dialog as the canvas's
// next children; registers the "shell" dump section: {"settings": panel open, "exit": dialog
// shown}.
void BuildShellContent(engine::Scene& scene, engine::SceneObject& canvas);

}  // namespace content
