/*
 * Builds the widgets the screens share by stacking rects under a parent and painting each with a
 * shape from one UiShapes set and a Palette colour. The order of creation is the order of drawing,
 * so shadows, lips and dark edges are made before what lies on them. The functions hand back
 * references or pointers to objects that the scene tree holds, which lets callers hang labels and
 * icons on them.
 */
#include "content/UiKit.h"

#include <algorithm>

#include "engine/ui/FocusScope.h"
#include "game/services/ScalableButton.h"
#include "game/ui/CoinsPanel.h"

namespace content {

using namespace engine;

// The set is built on the first call, not at program start, and lives until exit. Later calls
// return the same object, so references to its sprites stay valid while screens come and go.
const UiShapes& UiShapes::Get() {
    static const UiShapes shapes;
    return shapes;
}

Text& Label(SceneObject& parent, const std::string& name, const RectLayout& layout, const std::string& text, float size,
            glm::vec4 color) {
    Text& t = MakeLabel(MakeRect(parent, name, layout), text, size, color);
    t.SetBold(true);
    t.SetLineSpacing(1.1f);
    return t;
}

game::ScalableButton& ChunkyButton(SceneObject& parent, const std::string& name, const RectLayout& layout,
                                   const SpritePtr& shape, glm::vec4 color, glm::vec4 lip, SceneObject*& face) {
    // The lip is a sibling of the face, not its child, so it keeps its full size while the held
    // face shrinks. Hiding or moving the returned button's object therefore leaves the lip where
    // it was.
    RectLayout lipLayout = layout;
    lipLayout.Position.y -= 12;
    Paint(MakeRect(parent, name + "Lip", lipLayout), shape, lip);
    SceneObject& o = MakeRect(parent, name, layout);
    Paint(o, shape, color, true);
    auto& button = o.AddComponent<game::ScalableButton>();
    button.SetTransition(ButtonTransition::None);
    face = &o;
    return button;
}

void CoinFace(SceneObject& o) {
    const UiShapes& shapes = UiShapes::Get();
    Paint(MakeRect(o, "Face", Stretch()), shapes.Disc, Palette::Gold);
    Paint(MakeRect(o, "Rim", Stretch()), shapes.CoinRim, Palette::GoldDeep);
    // Both anchors are shares of the coin and the size is zero, so the ring scales with its
    // parent: a 100-unit coin gets a 60-unit ring. The highlight below works the same way, 18
    // units wide and up to the left.
    Paint(MakeRect(o, "Inner", {{0.2f, 0.2f}, {0.8f, 0.8f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}), shapes.ThinRing, Palette::GoldDeep);
    Paint(MakeRect(o, "Shine", {{0.26f, 0.56f}, {0.44f, 0.74f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}), shapes.Disc, Palette::GoldLight);
}

game::CoinsPanel& CoinCounter(SceneObject& parent, const std::string& name) {
    SceneObject& panel = MakeRect(parent, name, {{1, 1}, {1, 1}, {1, 1}, {-64, -64}, {300, 76}});
    panel.GetComponent<RectTransform>()->SetInSafeArea(true);  // clear of a notch or a rounded corner
    Paint(panel, UiShapes::Get().Small, Palette::Glass);
    Text& number = Label(panel, "Count", Inset({-34, 0}, {112, 0}), "0", 58);
    // The offset of -38 is half the panel's height of 76, which centres the coin vertically. At
    // 100 units it stands 12 above and below the glass and 35 past its right edge.
    CoinFace(MakeRect(panel, "Coin", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-15, -38}, {100, 100}}));
    auto& counter = panel.AddComponent<game::CoinsPanel>();
    counter.m_Text = &number;
    return counter;
}

SceneObject& Card(SceneObject& parent, glm::vec2 size, glm::vec2 offset, glm::vec4 bandColor, float bandHeight,
                  SceneObject*& band) {
    const UiShapes& shapes = UiShapes::Get();
    // The shadow is a separate child of `parent`, made first so that the card covers it. Anything
    // that moves or hides the returned card has to treat the shadow as well.
    Paint(MakeRect(parent, "CardShadow", Anchored({0.5f, 0.5f}, size, offset + glm::vec2(0, -18))), shapes.Card,
          Palette::CardShadow);
    SceneObject& card = MakeRect(parent, "Card", Anchored({0.5f, 0.5f}, size, offset));
    Paint(card, shapes.Card, Palette::Card);
    // Hung from the card's top edge with a margin of 26 above and on both sides, hence the width
    // less 52: a card 900 wide gets a band of 848.
    band = &MakeRect(card, "Band", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -26}, {size.x - 52, bandHeight}});
    Paint(*band, shapes.Band, bandColor);
    return card;
}

FocusScope& FocusOrder(SceneObject& root, const std::string& name) {
    auto& scope = root.AddComponent<FocusScope>();
    scope.Name = name;
    // A square frame of four bars, so that it keeps its stroke on a button of any shape and
    // size: a yellow stroke between two thin dark edges, every dark bar under every yellow one.
    constexpr float Stroke = 8, Edge = 3, Thick = Stroke + 2 * Edge;
    SceneObject& ringObj = MakeRect(root, "FocusRing", Inset({0, 0}, {-2 * FocusRingMargin, -2 * FocusRingMargin}));
    const SpritePtr& solid = UiShapes::Get().Solid;
    struct Side {
        const char* Name;
        glm::vec2 Min, Max, Pivot, Along;  // Along: which axis the bar stretches over
    };
    const Side sides[] = {{"Top", {0, 1}, {1, 1}, {0.5f, 1}, {1, 0}},
                          {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {1, 0}},
                          {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {0, 1}},
                          {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {0, 1}}};
    // Each pass goes round all four sides. Drawing dark and yellow side by side instead would let
    // a later dark bar cut across a yellow corner.
    for (int pass = 0; pass < 2; ++pass)
        for (const Side& side : sides) {
            // `across` is 1 on the axis of the bar's thickness and 0 along its length. `inward`
            // points along it to the middle of the frame: (0, -1) for Top, (1, 0) for Left.
            const glm::vec2 across = glm::vec2(1) - side.Along;
            const float width = pass == 0 ? Thick : Stroke;
            // The stroke sits Edge in from the frame's outside, and Edge short of each end.
            const glm::vec2 inward = (glm::vec2(0.5f) - side.Pivot) * 2.0f * across;
            const glm::vec2 offset = pass == 0 ? glm::vec2(0) : inward * Edge;
            // The length is relative to the frame: 0 spans the whole side, -6 stops 3 short of
            // each end. Top's yellow bar gets offset (0, -3) and size (-6, 8) over a dark bar of
            // (0, 14), which leaves 3 dark units on either side.
            const glm::vec2 size = across * width + side.Along * (pass == 0 ? 0.0f : -2 * Edge);
            SceneObject& bar = MakeRect(ringObj, std::string(pass == 0 ? "Edge" : "Stroke") + side.Name,
                                        {side.Min, side.Max, side.Pivot, offset, size});
            Paint(bar, solid, pass == 0 ? glm::vec4(0.1f, 0.07f, 0.2f, 0.9f) : Palette::Focus);
        }
    ringObj.SetActive(false);  // shown over the focused button once a key or a pad is used
    scope.Ring = &ringObj;
    return scope;
}

}  // namespace content
