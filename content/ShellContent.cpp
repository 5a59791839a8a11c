#include "content/ShellContent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/UiKit.h"
#include "engine/anim/Animator.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/ExitScreen.h"
#include "game/services/MappingController.h"
#include "game/services/ScalableButton.h"
#include "game/services/Settings.h"
#include "engine/ui/FocusScope.h"

namespace content {

using namespace engine;

namespace {

// A switch picture: a pill track with a round knob, at the right on a green track when on, at
// the left on a grey one when off. Drawn from distances, so the edges come out smooth.
SpritePtr SwitchPicture(bool on) {
    constexpr int W = 200, H = 104;
    auto s = std::make_shared<Sprite>();
    s->Name = on ? "SwitchOn" : "SwitchOff";
    s->Kind = SpriteKind::Texture;
    s->Size = {W, H};
    s->Pixels.resize(static_cast<size_t>(W) * H * 4);
    const glm::vec4 track = on ? Palette::Green : Palette::Grey;
    const glm::vec4 knob{1, 1, 1, 1};
    const glm::vec4 shade{0, 0, 0, 0.22f};
    const float r = H * 0.5f - 2, knobR = r - 9;
    const glm::vec2 knobC{on ? W - H * 0.5f : H * 0.5f, H * 0.5f};
    auto cover = [](float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); };  // d: signed distance
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            glm::vec2 p{x + 0.5f, y + 0.5f};
            float cx = std::clamp(p.x, H * 0.5f, W - H * 0.5f);
            float dTrack = glm::length(p - glm::vec2(cx, H * 0.5f)) - r;
            float dShade = glm::length(p - knobC - glm::vec2(0, -4)) - knobR;
            float dKnob = glm::length(p - knobC) - knobR;
            glm::vec4 c = track;
            c.a = cover(dTrack);
            float a = cover(dShade) * shade.a;
            c = glm::vec4(glm::mix(glm::vec3(c), glm::vec3(shade), a), c.a);
            float k = cover(dKnob);
            c = glm::vec4(glm::mix(glm::vec3(c), glm::vec3(knob), k), std::max(c.a, k));
            uint8_t* px = &s->Pixels[(static_cast<size_t>(y) * W + x) * 4];  // bottom row first
            for (int i = 0; i < 4; ++i) px[i] = static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255));
        }
    return s;
}

// The settings' own pictures; the rest of the shell paints with the shared shapes.
struct ShellArt {
    SpritePtr FatRing = Shape("FatRing", SpriteKind::Ring, 30);
    SpritePtr On = SwitchPicture(true);
    SpritePtr Off = SwitchPicture(false);
    static const ShellArt& Get() {
        static const ShellArt art;
        return art;
    }
};

// --- Settings ------------------------------------------------------------------------------

constexpr glm::vec2 SettingsButtonSize{150, 150};
constexpr glm::vec2 SettingsButtonCentre{120, -130};  // from the canvas's top-left corner
constexpr glm::vec2 PanelSize{560, 600};

// The panel opens out of the button's corner: a one-bone rig whose bone is the panel's body,
// scaled 0 in "Hidden" and 1 in "Shown", with the cross-fade as the opening motion.
void AnimatePanel(Animator& animator, Transform& body) {
    auto rig = std::make_shared<Skeleton>();
    rig->Bones.push_back({"Body", -1, {}, glm::mat4(1)});
    rig->ComputeInverseBind();
    auto pose = [](const char* name, float scale) {
        auto clip = std::make_shared<AnimationClip>();
        clip->Name = name;
        clip->Length = 1;
        clip->Loop = true;
        clip->Tracks.push_back({0, {0, 1}, {glm::vec3(0), glm::vec3(0)}, {glm::quat(1, 0, 0, 0), glm::quat(1, 0, 0, 0)},
                                {glm::vec3(scale), glm::vec3(scale)}});
        return clip;
    };
    auto c = std::make_shared<AnimatorController>();
    c->Name = "SettingsPanel";
    AnimatorLayer layer;
    layer.Name = "Base";
    layer.States = {{"Hidden", "", 1, true}, {"Shown", "", 1, true}};
    layer.DefaultState = "Hidden";
    layer.Transitions = {{"Hidden", "Shown", "Show", true, 0.16f}, {"Shown", "Hidden", "Show", false, 0.12f}};
    c->Layers.push_back(layer);
    c->Parameters = {{"Show", false}};
    animator.Controller = c;
    animator.Rig = rig;
    animator.Clips = {pose("Hidden", 0), pose("Shown", 1)};
    animator.BoneTransforms = {&body};
    body.SetLocalScale(glm::vec3(0));  // the hidden look from the first frame
}

game::Settings& BuildSettings(SceneObject& canvas) {
    const ShellArt& own = ShellArt::Get();
    const UiShapes& art = UiShapes::Get();
    SceneObject& root = MakeRect(canvas, "Settings", Stretch());
    // The button and its panel hang from the top-left corner: clear of a notch or a rounded one.
    root.GetComponent<RectTransform>()->SetInSafeArea(true);
    auto& settings = root.AddComponent<game::Settings>();
    settings.m_On = own.On;
    settings.m_Off = own.Off;

    // The button: a violet disc with a white cog (a thick ring with six teeth).
    SceneObject* buttonObj = nullptr;
    RectLayout at = Anchored({0, 1}, SettingsButtonSize, SettingsButtonCentre);
    settings.m_SettingsButton = &ChunkyButton(root, "SettingsButton", at, art.Disc, Palette::Violet,
                                              Palette::VioletLip, buttonObj);
    SceneObject& cog = MakeRect(*buttonObj, "Cog", Anchored({0.5f, 0.5f}, {88, 88}));
    for (int i = 0; i < 6; ++i) {
        SceneObject& tooth = MakeRect(cog, "Tooth" + std::to_string(i), Anchored({0.5f, 0.5f}, {22, 104}));
        Paint(tooth, art.Chip, Palette::Text);
        tooth.GetTransform().SetLocalEulerAngles({0, 0, 30.0f * i});
    }
    Paint(MakeRect(cog, "Ring", Stretch()), own.FatRing, Palette::Text);
    Paint(MakeRect(cog, "Hub", Anchored({0.5f, 0.5f}, {30, 30})), art.Disc, Palette::Violet);

    // The panel hangs below the button, its top-left corner under the button's left edge.
    glm::vec2 corner = SettingsButtonCentre + glm::vec2(-SettingsButtonSize.x * 0.5f, -SettingsButtonSize.y * 0.5f - 30);
    SceneObject& panel = MakeRect(root, "Panel", {{0, 1}, {0, 1}, {0, 1}, corner, PanelSize});
    // The area that keeps the panel open under a finger: the panel and the button above it, so
    // the tap that opens the panel (still down on its frame) and the one that closes it through
    // the button are not taken for touches outside.
    glm::vec2 areaTop = SettingsButtonCentre + glm::vec2(-SettingsButtonSize.x * 0.5f, SettingsButtonSize.y * 0.5f);
    glm::vec2 areaSize{PanelSize.x, areaTop.y - (corner.y - PanelSize.y)};
    SceneObject& area = MakeRect(root, "Area", {{0, 1}, {0, 1}, {0, 1}, areaTop, areaSize});
    settings.m_SettingsRect = area.GetComponent<RectTransform>();
    SceneObject& body = MakeRect(panel, "Body", {{0, 1}, {0, 1}, {0, 1}, {0, 0}, PanelSize});
    auto& animator = panel.AddComponent<Animator>();
    AnimatePanel(animator, body.GetTransform());
    settings.m_Animator = &animator;

    Paint(MakeRect(body, "Shadow", Inset({0, -14}, {0, 0})), art.Card, Palette::CardShadow);
    Paint(MakeRect(body, "Card", Stretch()), art.Card, Palette::Card, true);  // taps on it stay in the panel
    SceneObject& band = MakeRect(body, "Band", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -22}, {PanelSize.x - 44, 110}});
    Paint(band, art.Band, Palette::Indigo);
    Label(band, "Title", Stretch(), "Settings", 64);

    struct Row {
        const char* Name;
        const char* Text;
        Ref<Button>* ButtonSlot;
        Ref<Image>* BackSlot;
    };
    const Row rows[] = {{"Music", "Music", &settings.m_MusicButton, &settings.m_MusicBack},
                        {"Sounds", "Sounds", &settings.m_SoundsButton, &settings.m_SoundBack},
                        {"Vibration", "Vibration", &settings.m_VibroButton, &settings.m_VibroBack}};
    for (int i = 0; i < 3; ++i) {
        SceneObject& row = MakeRect(body, rows[i].Name, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -150.0f - 106 * i}, {-60, 100}});
        if (i > 0) Paint(MakeRect(row, "Divider", {{0, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 3}}), art.Solid, Palette::Divider);
        Text& t = Label(row, "Label", {{0, 0}, {1, 1}, {0, 0.5f}, {20, 0}, {-200, 0}}, rows[i].Text, 52, Palette::Ink);
        t.SetAlignment(TextAnchor::MiddleLeft);
        SceneObject& sw = MakeRect(row, "Switch", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {160, 83}});
        Image& picture = Paint(sw, own.On, {1, 1, 1, 1}, true);
        auto& button = sw.AddComponent<game::ScalableButton>();
        button.SetTransition(ButtonTransition::None);
        *rows[i].ButtonSlot = &button;
        *rows[i].BackSlot = &picture;
    }
    // Under the switches, a button that keeps the game played so far as a replay file; what
    // keeping means is the front end's (the page downloads it, the window writes it into the
    // data directory), the panel only offers it.
    SceneObject& replayRow = MakeRect(body, "Replay", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -150.0f - 106 * 3 - 14}, {-60, 110}});
    Paint(MakeRect(replayRow, "Divider", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 3}}), art.Solid, Palette::Divider);
    SceneObject* face = nullptr;
    settings.m_SaveReplayButton = &ChunkyButton(replayRow, "SaveReplay", Anchored({0.5f, 0.5f}, {380, 80}, {0, -6}), art.Pill,
                                                Palette::Violet, Palette::VioletLip, face);
    Label(*face, "Label", Inset({0, 3}, {30, 0}), "Save replay", 44).SetShrinkToFit(true);
    // Keys and pads: the three switches and the replay button, while the panel is open.
    FocusScope& order = FocusOrder(panel, "settings");
    for (const Row& r : rows) order.Add(*r.ButtonSlot->Get(), nullptr, r.Name);
    order.Add(*settings.m_SaveReplayButton, nullptr, "SaveReplay");
    order.SetOpen(false);
    settings.m_Focus = &order;
    return settings;
}

// --- Exit dialog ---------------------------------------------------------------------------

SceneObject& BuildExitDialog(SceneObject& canvas) {
    const UiShapes& art = UiShapes::Get();
    SceneObject& root = MakeRect(canvas, "ExitScreen", Stretch());
    auto& dialog = root.AddComponent<game::ExitScreen>();

    SceneObject& content = MakeRect(root, "Content", Stretch());
    Paint(content, art.Solid, Palette::Veil, true);  // nothing under the dialog takes taps
    dialog.m_Content = &content;

    const glm::vec2 size{820, 760};
    SceneObject* band = nullptr;
    SceneObject& card = Card(content, size, {0, 40}, Palette::Indigo, 200, band);
    Label(*band, "Title", Stretch(), "Leaving?", 96);
    Label(card, "Question", Anchored({0.5f, 0.5f}, {700, 120}, {0, 90}), "Quit the game now?", 56, Palette::Ink);

    SceneObject* obj = nullptr;
    dialog.m_ExitButton = &ChunkyButton(card, "Exit", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-170, 210}, {320, 150}}, art.Pill,
                                        Palette::Red, Palette::RedLip, obj);
    Label(*obj, "Label", Inset({0, 4}, {30, 0}), "Exit", 68);
    dialog.m_CancelButton = &ChunkyButton(card, "Cancel", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {170, 210}, {320, 150}},
                                          art.Pill, Palette::Green, Palette::GreenLip, obj);
    Label(*obj, "Label", Inset({0, 4}, {30, 0}), "Cancel", 68);
    // The dialog's main button is the one that keeps the game: a stray Enter never quits.
    dialog.m_CancelButton->SetSubmitTarget(true);
    dialog.m_ClearProgress = &ChunkyButton(card, "ClearProgress", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 70}, {480, 90}},
                                           art.Pill, Palette::Grey, Palette::GreyLip, obj);
    dialog.m_ClearLabel = &Label(*obj, "Label", Inset({0, 3}, {90, 0}), "Clear progress", 42);
    dialog.m_ClearLabel->SetShrinkToFit(true);  // "Tap again to clear" is longer
    // Keys and pads: Cancel first, so that a stray press keeps the game.
    FocusScope& order = FocusOrder(content, "exit");
    order.Add(*dialog.m_CancelButton);
    order.Add(*dialog.m_ExitButton);
    order.Add(*dialog.m_ClearProgress);
    dialog.m_Focus = &order;

    content.SetActive(false);  // the back key shows it
    return content;
}

}  // namespace

void BuildShellContent(Scene& scene, SceneObject& canvas) {
    scene.CreateObject("MappingController").AddComponent<game::MappingController>();
    game::Settings& settings = BuildSettings(canvas);
    SceneObject& exitContent = BuildExitDialog(canvas);

    Ref<game::Settings> panel(&settings);
    Ref<SceneObject> exit(&exitContent);
    Ref<game::ExitScreen> dialog(exitContent.Parent()->GetComponent<game::ExitScreen>());
    game::StateDump::Register("shell", [panel, exit, dialog] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["settings"] = panel && panel->IsShown();
        j["exit"] = exit && exit->ActiveSelf();
        j["clearArmed"] = dialog && dialog->ClearArmed();
        return j;
    });
}

}  // namespace content
