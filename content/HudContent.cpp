#include "content/HudContent.h"

#include <memory>
#include <string>

#include "game/core/StateDump.h"
#include "game/ui/LevelProgress.h"
#include "game/ui/WowController.h"

namespace content {

using namespace engine;

namespace {

// Same family as the end-of-level screens: rounded dark-glass panels, gold and violet accents,
// bold white labels.
struct HudColors {
    static inline const glm::vec4 Back{0.06f, 0.08f, 0.2f, 0.6f};
    static inline const glm::vec4 Track{0.02f, 0.03f, 0.1f, 0.55f};
    static inline const glm::vec4 Fill{1.0f, 0.8f, 0.16f, 1};
    static inline const glm::vec4 Current{0.42f, 0.32f, 0.98f, 1};
    static inline const glm::vec4 NextLevel{0.22f, 0.8f, 0.36f, 1};
    static inline const glm::vec4 Rim{1, 1, 1, 0.9f};
};

// Bright, saturated colours that read over both the light arena and its dark edge.
const std::vector<glm::vec4>& WowColors() {
    static const std::vector<glm::vec4> colors = {
        {1.0f, 0.84f, 0.16f, 1}, {1.0f, 0.36f, 0.58f, 1}, {0.3f, 0.88f, 1.0f, 1},
        {0.46f, 1.0f, 0.34f, 1}, {1.0f, 0.56f, 0.16f, 1}, {0.78f, 0.52f, 1.0f, 1},
    };
    return colors;
}


struct HudArt {
    SpritePtr Pill = Shape("HudPill", SpriteKind::RoundedRect, 85);
    SpritePtr Disc = Shape("HudDisc", SpriteKind::Circle);
    SpritePtr Ring = Shape("HudRing", SpriteKind::Ring, 12);
    static const HudArt& Get() {
        static const HudArt art;
        return art;
    }
};


Text& Label(SceneObject& parent, const char* name, RectLayout layout, const std::string& text, float size) {
    Text& t = MakeLabel(MakeRect(parent, name, layout), text, size, Palette::Text);
    t.SetBold(true);
    t.SetLineSpacing(1.1f);
    return t;
}

// A level badge: a coloured disc with a white rim and the number in it.
Text& Badge(SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec4 color) {
    const HudArt& art = HudArt::Get();
    SceneObject& o = MakeRect(parent, name, Anchored(anchor, {124, 124}));
    Paint(o, art.Disc, color);
    Paint(MakeRect(o, "Rim", Stretch()), art.Ring, HudColors::Rim);
    return Label(o, "Number", Stretch(), "1", 62);
}

game::LevelProgress& BuildProgress(SceneObject& canvas) {
    const HudArt& art = HudArt::Get();
    // Under the settings button and the coin counter, so the three never overlap.
    // The badges at the bar's ends stand taller than the bar: 220 keeps them below the button.
    SceneObject& root = MakeRect(canvas, "LevelProgress", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -220}, {720, 190}});
    SceneObject& bar = MakeRect(root, "Bar", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -62}, {720, 124}});
    SceneObject& back = MakeRect(bar, "Back", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-90, 70}});
    Paint(back, art.Pill, HudColors::Back);
    SceneObject& track = MakeRect(back, "Track", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-56, -24}});
    Paint(track, art.Pill, HudColors::Track);
    Image& fill = Paint(MakeRect(track, "Fill", Stretch()), art.Pill, HudColors::Fill);
    fill.SetType(ImageType::Filled);
    fill.SetFillMethod(FillMethod::Horizontal);
    fill.SetFillOrigin(0);
    fill.SetFillAmount(0);

    auto& progress = root.AddComponent<game::LevelProgress>();
    progress.m_Fill = &fill;
    progress.m_Prev = &Badge(bar, "Current", {0.06f, 0.5f}, HudColors::Current);
    progress.m_Next = &Badge(bar, "Next", {0.94f, 0.5f}, HudColors::NextLevel);

    SceneObject& line = MakeRect(root, "Left", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {360, 60}});
    Paint(line, art.Pill, HudColors::Back);
    Text& left = Label(line, "Text", Stretch(), "4 players left", 40);
    progress.m_EnemiesLeft = &left;
    return progress;
}

game::WowController& BuildWow(SceneObject& canvas) {
    SceneObject& root = MakeRect(canvas, "WowController", Stretch());
    // Sized for the longest praise ("Quadro" over "Perfect!", two lines at 120) and placed so
    // that even at its full tilt it stays clear of the level progress above it.
    Text& text = Label(root, "Wow", Anchored({0.5f, 0.64f}, {700, 290}), "", 120);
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
    game::StateDump::Register("hud", [progress, wow]() {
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
        return out;
    });
}

}  // namespace content
