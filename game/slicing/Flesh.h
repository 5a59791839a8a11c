#pragma once
// Flesh: one colour a fighter's cut may show, with the cut-face material of that colour.
// Each body picks one preset on its first frame and keeps it for good (a skin change does not
// repaint the inside).
#include "engine/render/Material.h"

namespace game {

enum class FleshColor { Pink = 0, DarkBlue = 1, LightBlue = 2, Purple = 3, Green = 4, Yellow = 5 };

struct Flesh {
    FleshColor Color = FleshColor::Pink;
    engine::MaterialPtr Material;
};

}  // namespace game
