#include "content/ScreenContent.h"

#include <memory>
#include <string>

#include "content/UiKit.h"
#include "engine/ui/FocusScope.h"
#include "engine/render/Camera.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/AdSystem.h"
#include "game/services/RewardedAdButton.h"
#include "game/services/ScalableButton.h"
#include "game/ui/CoinsCollectorUI.h"
#include "game/ui/CoinsPanel.h"
#include "game/ui/LoseScreen.h"
#include "game/ui/WinScreen.h"
#include "game/ui/WinScreenConfetti.h"

namespace content {

using namespace engine;

namespace {

// --- Screens -------------------------------------------------------------------------------

constexpr int ConfettiPieces = 56;
constexpr int CoinPoolCapacity = 10;  // two bursts of five without cloning

struct Screens {
    SceneObject* WinContent = nullptr;
    SceneObject* Lose = nullptr;
    game::CoinsPanel* Counter = nullptr;
};

game::WinScreen& BuildWinScreen(SceneObject& canvas, Screens& out) {
    const UiShapes& art = UiShapes::Get();
    SceneObject& root = MakeRect(canvas, "WinScreen", Stretch());
    SceneObject& content = MakeRect(root, "Content", Stretch());
    // The stick is stopped while a level is over, so the veil need not swallow taps.
    Paint(content, art.Solid, Palette::Veil);
    out.WinContent = &content;

    SceneObject* band = nullptr;
    SceneObject& card = Card(content, {860, 1040}, {0, 40}, Palette::Indigo, 320, band);
    Text& title = Label(*band, "LevelCompleted", Stretch(), "Level 1\nCompleted", 104);

    // The reward: a big coin in a soft glow between the title and the button.
    SceneObject& hero = MakeRect(card, "Reward", Anchored({0.5f, 0.5f}, {260, 260}, {0, -40}));
    Paint(MakeRect(hero, "Glow", Inset({0, 0}, {-150, -150})), art.Disc, Palette::Glow);
    Paint(MakeRect(hero, "Halo", Inset({0, 0}, {-70, -70})), UiShapes::Get().Halo, glm::vec4(1, 0.86f, 0.3f, 0.55f));
    CoinFace(MakeRect(hero, "Coin", Stretch()));

    SceneObject* collectObj = nullptr;
    auto& collect = ChunkyButton(card, "Collect", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 70}, {640, 170}}, art.Pill,
                                 Palette::Green, Palette::GreenLip, collectObj);
    collect.SetSubmitTarget(true);  // Space, Enter and a pad's A collect
    FocusOrder(content, "win").Add(collect);
    Text& reward = Label(*collectObj, "Reward", Inset({-52, 4}, {124, 0}), game::WinScreen::CollectText(), 74);
    // The coins start from this icon. Its anchors and the corner-pinned counter's must agree:
    // top right, with the pivot at its foot so that +40 lifts the start onto its middle.
    SceneObject& dollar = MakeRect(*collectObj, "Dollar", {{1, 1}, {1, 1}, {0.5f, 0}, {-92, -125}, {80, 80}});
    CoinFace(dollar);

    // The reward-ad button: kept by the screen but hidden whenever it opens.
    SceneObject& adObj = MakeRect(card, "RewardedAd", {{0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, -40}, {380, 110}});
    Paint(adObj, art.Pill, Palette::Violet, true);
    adObj.AddComponent<game::ScalableButton>().SetTransition(ButtonTransition::None);
    SceneObject& loading = MakeRect(adObj, "Loading", Anchored({0.5f, 0.5f}, {70, 70}));
    Paint(loading, art.ThinRing, Palette::Text);
    SceneObject& adIcon = MakeRect(adObj, "Ad", Anchored({0.5f, 0.5f}, {70, 70}));
    CoinFace(adIcon);
    auto& ad = adObj.AddComponent<game::RewardedAdButton>();
    ad.m_Placement = "level_reward";
    ad.m_ButtonBack = adObj.GetComponent<Image>();
    ad.m_Active = Palette::Violet;
    ad.m_Inactive = Palette::Disabled;
    ad.m_Loading = &loading;
    ad.m_Ad = &adIcon;

    // Confetti above the card; it starts hidden and hides itself after each burst.
    SceneObject& confetti = MakeRect(root, "Confetti", Stretch());
    static const glm::vec4 colors[] = {{1, 0.36f, 0.56f, 1}, {1, 0.84f, 0.2f, 1}, {0.3f, 0.86f, 1, 1},
                                       {0.42f, 0.92f, 0.4f, 1}, {1, 0.56f, 0.16f, 1}, {0.7f, 0.45f, 1, 1}};
    for (int i = 0; i < ConfettiPieces; ++i) {
        const glm::vec2 size = i % 3 == 0 ? glm::vec2(26, 26) : glm::vec2(20, 38);
        SceneObject& piece = MakeRect(confetti, "Piece" + std::to_string(i), Anchored({0.5f, 0.5f}, size, {0, 2000}));
        Paint(piece, i % 3 == 0 ? art.Disc : art.Chip, colors[i % 6]);
    }
    confetti.AddComponent<game::WinScreenConfetti>();
    confetti.SetActive(false);

    auto& win = root.AddComponent<game::WinScreen>();
    win.m_Content = &content;
    win.m_Collect = &collect;
    win.m_RewardedAd = &ad;
    win.m_LevelCompleted = &title;
    win.m_MoneyRewardText = &reward;
    win.m_DollarImage = dollar.GetComponent<RectTransform>();
    win.m_Confetti = &confetti;
    return win;
}

void BuildLoseScreen(SceneObject& canvas, Screens& out) {
    const UiShapes& art = UiShapes::Get();
    SceneObject& root = MakeRect(canvas, "LoseScreen", Stretch());
    Paint(root, art.Solid, Palette::LoseVeil);
    out.Lose = &root;

    SceneObject* band = nullptr;
    SceneObject& card = Card(root, {820, 900}, {0, 40}, Palette::Red, 300, band);
    Label(*band, "Title", Stretch(), "Level\nFailed", 104);

    // A red disc with a white cross: two bars turned a quarter each way.
    SceneObject& mark = MakeRect(card, "Mark", Anchored({0.5f, 0.5f}, {220, 220}, {0, -40}));
    Paint(mark, art.Disc, Palette::Red);
    for (float angle : {45.0f, -45.0f}) {
        SceneObject& bar = MakeRect(mark, angle > 0 ? "BarA" : "BarB", Anchored({0.5f, 0.5f}, {34, 140}));
        Paint(bar, art.Chip, Palette::Text);
        bar.GetTransform().SetLocalEulerAngles({0, 0, angle});
    }

    SceneObject* restartObj = nullptr;
    auto& restart = ChunkyButton(card, "Restart", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 70}, {600, 170}}, art.Pill,
                                 Palette::Orange, Palette::OrangeLip, restartObj);
    restart.SetSubmitTarget(true);
    FocusOrder(root, "lose").Add(restart);
    Label(*restartObj, "Label", Inset({0, 4}, {40, 0}), "Restart", 78);
    root.AddComponent<game::LoseScreen>().m_Restart = &restart;
}

void BuildCoinPool(Scene& scene, SceneObject& canvas, game::CoinsPanel& counter) {
    // The icon template: top-right anchors, as the counter and the reward icon have.
    SceneObject& tpl = scene.CreateTemplate("CoinIcon");
    RectTransform& rect = tpl.AddComponent<RectTransform>();
    rect.SetAnchors({1, 1}, {1, 1});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta({84, 84});
    CoinFace(tpl);

    Camera* cam = nullptr;
    for (const auto& r : scene.Roots())
        if (r->CompareTag("MainCamera"))
            if ((cam = r->GetComponent<Camera>())) break;

    // Last on the canvas: flying coins pass over the screens and land on the counter.
    SceneObject& poolObj = MakeRect(canvas, "CoinsCollectorUI", Stretch());
    // The icons measure from the pool's top-right corner the counter's position from its own:
    // both in the safe area, so the coins still land on the counter under a notch.
    poolObj.GetComponent<RectTransform>()->SetInSafeArea(true);
    auto& pool = poolObj.AddComponent<game::CoinsCollectorUI>();
    pool.m_Prefab = &rect;
    pool.m_StartCapacity = CoinPoolCapacity;
    pool.m_CoinPanel = &counter;
    pool.m_Cam = cam;
}

}  // namespace

void BuildScreenContent(Scene& scene, SceneObject& canvas) {
    scene.CreateObject("AdSystem").AddComponent<game::AdSystem>();

    Screens s;
    game::WinScreen& win = BuildWinScreen(canvas, s);
    BuildLoseScreen(canvas, s);
    // Above both screens, so the balance stays in view over their veils.
    // Pinned to the top-right corner, like the coin icons and the win screen's reward icon, so
    // that all three measure anchored positions from the same corner on every screen shape.
    game::CoinsPanel& counter = CoinCounter(canvas, "CoinsPanel");
    win.m_CoinsPanel = &counter;
    BuildCoinPool(scene, canvas, counter);
    s.Counter = &counter;

    Ref<SceneObject> winContent(s.WinContent), lose(s.Lose);
    Ref<game::CoinsPanel> coins(s.Counter);
    game::StateDump::Register("screens", [winContent, lose, coins] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["win"] = winContent && winContent->ActiveInHierarchy();
        j["lose"] = lose && lose->ActiveInHierarchy();
        j["coins"] = coins ? coins->Showed() : 0;
        return j;
    });
}

}  // namespace content
