/*
 * Stores the screen's covered edges in pixels, converts them to a canvas's units and cuts them off
 * a rectangle; a changed value bumps the layout version, which makes cached rectangles stale.
 */
#include "engine/ui/SafeArea.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
float Clean(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
}  // namespace

void SafeArea::SetInsets(glm::vec4 pixels) {
    glm::vec4 clean(Clean(pixels.x), Clean(pixels.y), Clean(pixels.z), Clean(pixels.w));
    // Compares the cleaned values: a raw NaN never equals itself, so it would force a new layout
    // on every call.
    if (clean == Run().Ui.SafeAreaInsets) return;
    Run().Ui.SafeAreaInsets = clean;
    UiLayoutVersion::Bump();  // every safe-area rect's rectangle depends on them
}

glm::vec4 SafeArea::InUnitsOf(const Canvas& canvas) {
    if (canvas.GetRenderMode() == RenderMode::WorldSpace) return glm::vec4(0);
    const float scale = canvas.ScaleFactor();
    return scale > 0 && std::isfinite(scale) ? Run().Ui.SafeAreaInsets / scale : glm::vec4(0);
}

void SafeArea::Shrink(RectF& rect, glm::vec4 insets) {
    auto fit = [](float& a, float& b, float room) {
        const float both = a + b;
        if (both > room && both > 0) {
            // Insets 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and leave
            // zero width.
            const float k = std::max(room, 0.0f) / both;
            a *= k;
            b *= k;
        }
    };
    fit(insets.x, insets.z, rect.Width);
    fit(insets.y, insets.w, rect.Height);
    rect.X += insets.x;
    rect.Y += insets.y;
    rect.Width -= insets.x + insets.z;
    rect.Height -= insets.y + insets.w;
}

}  // namespace engine
