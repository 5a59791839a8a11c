#pragma once
// SafeArea: the edges of the screen that a phone's notch, rounded corners or system bars may
// cover. The front end that knows them sets them (the browser page reads the CSS safe-area
// insets); headless runs and the desktop window leave them at zero, so nothing moves there.
//
// Only rects that ask for it keep out of these edges (RectTransform::SetInSafeArea): the corner
// controls and the top bar. Backgrounds, veils and the arena still fill the whole screen.
#include <glm/glm.hpp>

#include "engine/core/RunContext.h"

namespace engine {

class Canvas;
struct RectF;

class SafeArea {
public:
    // Screen pixels covered at each edge: x left, y bottom, z right, w top. Negative or
    // non-finite values count as zero. A change re-lays out every canvas on its next query.
    static void SetInsets(glm::vec4 pixels);
    static glm::vec4 Insets() { return Run().Ui.SafeAreaInsets; }
    // The insets in the canvas's units (pixels over its scale factor); zero for a world-space
    // canvas, which the screen's edges do not concern.
    static glm::vec4 InUnitsOf(const Canvas& canvas);
    // A rectangle less the insets, each pair of opposite insets scaled down where together they
    // would be wider than the rectangle, so the result never has a negative size.
    static void Shrink(RectF& rect, glm::vec4 insets);

private:
};

}  // namespace engine
