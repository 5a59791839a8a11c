#pragma once
// The screen's safe area as the state dump reports it: the insets the front end set and where
// the controls that keep out of them ended up, so a test of a phone-shaped screen (the browser
// page with a notch) can see them inside.
#include "engine/core/SceneObject.h"

namespace content {

// Registers the "safeArea" dump section: {"insets": [left, bottom, right, top], and
// "settingsButton", "coins", "progress": [x, y, width, height]}, all in screen pixels (origin
// bottom left); a control that is not in the canvas is left out.
void RegisterSafeAreaDump(engine::SceneObject& canvas);

}  // namespace content
