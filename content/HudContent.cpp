#include "content/HudContent.h"

#include <memory>
#include <string>

#include "content/UiKit.h"
#include "game/diagnostics/StateDump.h"
#include "game/ui/LevelProgress.h"
#include "game/ui/WowController.h"

namespace content {

using namespace engine;

namespace {

// Bright, saturated colours that read over both the light arena and its dark edge.
const std::vector<glm::vec4>& WowColors() {
    static const std::vector<glm::vec4> colors = {
        {1.0f, 0.84f, 0.16f, 1}, {1.0f, 0.36f, 0.58f, 1}, {0.3f, 0.88f, 1.0f, 1},
        {0.46f, 1.0f, 0.34f, 1}, {1.0f, 0.56f, 0.16f, 1}, {0.78f, 0.52f, 1.0f, 1},
    };
    return colors;
}

// The HUD's shapes: the kit's pill and disc, and its own badge ring.
struct HudArt {
    SpritePtr Pill = UiShapes::Get().Pill;
    SpritePtr Disc = UiShapes::Get().Disc;
    SpritePtr Ring = Shape("HudRing", SpriteKind::Ring, 12);
    static const HudArt& Get() {
        static const HudArt art;
        return art;
    }
};

// A level badge: a coloured disc with a white rim and the number in it.
Text& Badge(SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec4 color) {
    const HudArt& art = HudArt::Get();
    SceneObject& o = MakeRect(parent, name, Anchored(anchor, {124, 124}));
    Paint(o, art.Disc, color);
    Paint(MakeRect(o, "Rim", Stretch()), art.Ring, Palette::BadgeRim);
    return Label(o, "Number", Stretch(), "1", 62);
}

game::LevelProgress& BuildProgress(SceneObject& canvas) {
    const HudArt& art = HudArt::Get();
    // Under the settings button and the coin counter, so the three never overlap.
    // The badges at the bar's ends stand taller than the bar: 220 keeps them below the button.
    SceneObject& root = MakeRect(canvas, "LevelProgress", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -220}, {720, 190}});
    root.GetComponent<RectTransform>()->SetInSafeArea(true);  // moves down with the two above it
    SceneObject& bar = MakeRect(root, "Bar", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -62}, {720, 124}});
    SceneObject& back = MakeRect(bar, "Back", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-90, 70}});
    Paint(back, art.Pill, Palette::Glass);
    SceneObject& track = MakeRect(back, "Track", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-56, -24}});
    Paint(track, art.Pill, Palette::GlassTrack);
    Image& fill = Paint(MakeRect(track, "Fill", Stretch()), art.Pill, Palette::Gold);
    fill.SetType(ImageType::Filled);
    fill.SetFillMethod(FillMethod::Horizontal);
    fill.SetFillOrigin(0);
    fill.SetFillAmount(0);

    auto& progress = root.AddComponent<game::LevelProgress>();
    progress.m_Fill = &fill;
    progress.m_Prev = &Badge(bar, "Current", {0.06f, 0.5f}, Palette::Indigo);
    progress.m_Next = &Badge(bar, "Next", {0.94f, 0.5f}, Palette::Green);

    SceneObject& line = MakeRect(root, "Left", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {360, 60}});
    Paint(line, art.Pill, Palette::Glass);
    Text& left = Label(line, "Text", Stretch(), "4 players left", 40);
    progress.m_EnemiesLeft = &left;
    return progress;
}

game::WowController& BuildWow(SceneObject& canvas) {
    SceneObject& root = MakeRect(canvas, "WowController", Stretch());
    // Sized for the longest praise ("Quadro" over "Perfect!", two lines at 120) and placed so
    // that even at its full tilt it stays clear of the level progress above it. Its words shrink
    // to the rect's width, 640 of the 1080 units a phone shows across: a praise stays a
    // praise, not a banner over the arena, at every tilt within 70 % of the width.
    Text& text = Label(root, "Wow", Anchored({0.5f, 0.64f}, {640, 290}), "", 120);
    text.SetShrinkToFit(true);
    text.GetTransform().SetLocalScale(glm::vec3(0));  // nothing to show before the first hit
    auto& wow = root.AddComponent<game::WowController>();
    wow.m_Wow = &text;
    wow.m_Colors = WowColors();
    return wow;
}

}  // namespace

void BuildHudContent(Scene& scene, SceneObject& canvas) {
    (void)scene;
    Ref<game::LevelProgress> progress(&BuildProgress(canvas));
    Ref<game::WowController> wow(&BuildWow(canvas));
    Ref<Text> sawHint;  // the saw hint, built with the UI before the HUD
    for (auto& child : canvas.Children())
        if (child->Name() == "SawTutorial")
            if (auto* t = child->GetComponent<Text>()) sawHint = t;
    game::StateDump::Register("hud", [progress, wow, sawHint]() {
        nlohmann::ordered_json out;
        if (game::LevelProgress* p = progress.Get()) {
            out["progress"] = {{"shown", p->GetSceneObject().ActiveInHierarchy()},
                               {"fill", p->m_Fill->FillAmount()},
                               {"target", p->TargetFill()},
                               {"prev", p->m_Prev->GetText()},
                               {"next", p->m_Next->GetText()},
                               {"left", p->m_EnemiesLeft->GetText()}};
        }
        if (game::WowController* w = wow.Get()) {
            out["wow"] = {{"text", w->m_Wow->GetText()},
                          {"streak", w->WowActive()},
                          {"scale", w->m_Wow->GetTransform().LocalScale().x}};
        }
        if (Text* t = sawHint.Get()) out["sawHint"] = {{"shown", t->GetSceneObject().ActiveInHierarchy()}, {"text", t->GetText()}};
        return out;
    });
}

}  // namespace content
