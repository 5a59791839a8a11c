#include "content/TutorialContent.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "content/UiKit.h"
#include "game/diagnostics/StateDump.h"
#include "game/fighters/Joystick.h"
#include "game/ui/DeviceHint.h"
#include "game/ui/MoveTutorial.h"
#include "game/ui/TutorialHand.h"

namespace content {

using namespace engine;

namespace {

// The tutorial's thumb: a white pointing hand with a dark rim, the fingertip at the top middle.
SpritePtr HandSprite() {
    constexpr int N = 256;
    const float px = 1.0f / N;
    return PixelSprite("Hand", N, N, [=](glm::vec2 uv) {
        glm::vec2 p = uv;
        float finger = SdfCapsule(p, {0.45f, 0.88f}, {0.45f, 0.5f}, 0.075f);
        float palm = SdfRoundedBox(p - glm::vec2(0.53f, 0.32f), {0.19f, 0.2f}, 0.09f);
        float knuckles = std::min({SdfCapsule(p, {0.58f, 0.5f}, {0.58f, 0.42f}, 0.065f),
                                   SdfCapsule(p, {0.7f, 0.46f}, {0.7f, 0.38f}, 0.06f),
                                   SdfCapsule(p, {0.8f, 0.4f}, {0.8f, 0.32f}, 0.055f)});
        float thumb = SdfCapsule(p, {0.36f, 0.3f}, {0.24f, 0.46f}, 0.065f);
        float hand = std::min({finger, palm, knuckles, thumb});
        float rim = hand - 0.022f;
        glm::vec3 white(1), ink(0.13f, 0.1f, 0.26f);
        float body = SdfCover(hand, px), edge = SdfCover(rim, px);
        // A soft shade on the lower side of the palm gives it some form.
        float shade = std::clamp((0.32f - p.y) * 1.5f, 0.0f, 0.25f);
        glm::vec3 c = glm::mix(ink, white * (1 - shade), body);
        return glm::vec4(c, std::max(body, edge));
    });
}


// Where the stick first appears when the thumb lands mid-screen low down: the hint loops around
// it. In canvas units from the bottom middle, so that it stays under the centred words on a
// screen of any shape.
const glm::vec2 LoopCentre{0, 520};

}  // namespace

void BuildTutorialContent(SceneObject& canvas, game::Joystick& stick) {
    static const SpritePtr hand = HandSprite();
    const SpritePtr& ring = UiShapes::Get().Halo;
    const SpritePtr& disc = UiShapes::Get().Disc;
    const SpritePtr& pill = UiShapes::Get().Pill;

    // Drawn under the screens and over the stick; it never takes a touch, so the thumb it asks
    // for lands on the stick below it.
    SceneObject& root = MakeRect(canvas, "MoveTutorial", Stretch());
    SceneObject& base = MakeRect(root, "Ring", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, LoopCentre, {300, 300}});
    Paint(base, ring, {1, 1, 1, 0.4f});
    SceneObject& thumb = MakeRect(root, "Thumb", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, LoopCentre, {130, 130}});
    Paint(thumb, disc, {1, 1, 1, 0.45f});
    // The hand's fingertip (the top middle of its picture, a little to the left) on the knob.
    SceneObject& handObj = MakeRect(thumb, "Hand", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.45f, 0.93f}, {0, 0}, {230, 230}});
    Paint(handObj, hand, {1, 1, 1, 1});
    auto& loop = thumb.AddComponent<game::TutorialHand>();
    loop.m_Centre = LoopCentre;
    loop.m_Reach = {210, 120};
    loop.m_Period = 2.0f;

    // Wide enough for the longest hint (the keys'), whose words shrink to it where they must.
    SceneObject& line = MakeRect(root, "Line", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 780}, {960, 110}});
    Paint(line, pill, {0.06f, 0.08f, 0.2f, 0.55f});
    Text& text = MakeLabel(MakeRect(line, "Text", Inset({0, 0}, {60, 0})), "Drag to run, lift to throw", 58, Palette::Text);
    text.SetBold(true);
    text.SetShrinkToFit(true);
    auto& words = line.AddComponent<game::DeviceHint>();
    words.m_Text = &text;
    words.m_Touch = "Drag to run, lift to throw";
    words.m_Keys = "Hold WASD or arrows to run, let go to throw";
    words.m_Pad = "Push the stick to run, let go to throw";

    auto& tutorial = root.AddComponent<game::MoveTutorial>();
    tutorial.m_Joystick = &stick;

    Ref<game::MoveTutorial> hint(&tutorial);
    Ref<Text> said(&text);
    game::StateDump::Register("tutorial", [hint, said] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["shown"] = hint && hint->Shown();
        j["text"] = said ? said->GetText() : std::string();
        return j;
    });
}

}  // namespace content
