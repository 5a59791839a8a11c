// The skins shop on the real scene: the skins button on the start screen opening it, the cells
// growing in and the input block while they do, selecting owned skins (and the arena's player
// putting them on), the unlock button's states, the roulette's steps, timings and outcome, the
// one-skin-left purchase, the back key, and the purchase surviving a close, pause or quit in
// the middle of the roulette.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/art/SkinIcons.h"
#include "content/art/Skins.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/diagnostics/StateDump.h"
#include "game/fighters/Player.h"
#include "game/persistence/ShopData.h"
#include "game/services/ExitScreen.h"
#include "game/services/MappingController.h"
#include "game/shop/ShopCell.h"
#include "game/shop/ShopScreen.h"
#include "game/fighters/Skins.h"
#include "game/shop/SkinNameLabel.h"
#include "game/shop/SkinsButton.h"
#include "game/ui/StartScreen.h"
#include "tests/game/WinLoseFixture.h"

namespace game::test {
namespace {

// Helpers shared by the shop tests. They read the screen's own members (cells, preview skins,
// camera, buttons) directly, so a test can check a state before another frame runs. Cells, preview
// variants and the player's variants share one index, the skin number, which is what lets their
// lists be compared with each other.
class ShopTest : public ScreensTest {
protected:
    // The real scene with this wardrobe and balance, as a save file would bring them.
    void BootWith(int coins, std::vector<int> owned, int worn) {
        // Boot comes first because the services and the player set up below belong to the booted
        // game. UpdateSkin has to follow PlayerSkin, so that the arena's player puts on the skin
        // just stored.
        Boot();
        CoinsSystem::Instance()->Coins(coins);
        ShopData::Instance()->PurchasedSkins() = owned;
        ShopData::Instance()->PlayerSkin(worn);
        Levels().PlayerInstance()->UpdateSkin();
        Step();
    }
    ShopScreen& Shop() const { return *FindAny<ShopScreen>(); }
    SkinsButton& SkinsBtn() const { return *FindAny<SkinsButton>(); }
    ShopCell& Cell(int i) const { return *Shop().m_Cells[static_cast<size_t>(i)]; }
    bool Open() const { return Shop().GetSceneObject().ActiveInHierarchy(); }
    std::vector<int>& Owned() const { return ShopData::Instance()->PurchasedSkins(); }
    // Exactly once: a skin that was added twice fails this as much as a missing one.
    bool Owns(int skin) const { return std::count(Owned().begin(), Owned().end(), skin) == 1; }
    bool UnlockEnabled() const { return Shop().m_UnlockRandom->Interactable(); }

    // An ASSERT in a helper returns from the helper alone, so a failure here marks the test as
    // failed but the calling test runs on.
    void OpenShop() {
        SkinsBtn().m_Btn->Press();
        ASSERT_TRUE(Open());
    }
    void OpenAndSettle() {
        OpenShop();
        // The last of the nine cells starts 8 frames in (0.13 s) and the block lifts 0.25 s after
        // that, so about 0.4 s is needed.
        Step(Seconds(0.5f));  // the cells are in and the buttons' looks have followed
        ASSERT_FALSE(Shop().InputBlocked());
    }
    void PressUnlock() { Shop().m_UnlockRandom->Press(); }
    void TapCell(int i) { Cell(i).m_Button->Press(); }
    void PressBackKey() {
        engine::Input::PressBack();
        Step();
    }

    // The variant the arena's player shows.
    int WornVariant() {
        Skins* s = Levels().PlayerInstance()->GetComponent<Skins>();
        // -1 stands for none and -2 for more than one, so a test that expects a skin number fails
        // on both. With variants 2 and 5 on, shown goes -1, 2, -2, and a third one keeps it at -2.
        int shown = -1;
        for (int i = 0; i < s->Count(); ++i)
            if (s->m_Skins[static_cast<size_t>(i)]->GetSceneObject().ActiveSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }
    // The preview variants whose renderers are on.
    std::vector<int> PreviewDrawn() const {
        std::vector<int> on;
        Skins& s = *Shop().m_Skins;
        for (int i = 0; i < s.Count(); ++i)
            if (s.m_Skins[static_cast<size_t>(i)]->GetSceneObject().GetComponent<engine::Renderer>()->Enabled()) on.push_back(i);
        return on;
    }
    // Returns every match, not just the first, so comparing with a one-element list also proves
    // that no second cell is lit. Selected works the same way.
    std::vector<int> Highlighted() const {
        std::vector<int> h;
        for (int i = 0; i < 9; ++i)
            if (Cell(i).Highlighted()) h.push_back(i);
        return h;
    }
    std::vector<int> Selected() const {
        std::vector<int> h;
        for (int i = 0; i < 9; ++i)
            if (Cell(i).Selected()) h.push_back(i);
        return h;
    }
    // Runs the roulette to its end; returns the skin each step landed on and its game time.
    std::vector<std::pair<int, double>> RunRoulette() {
        std::vector<std::pair<int, double>> steps;
        // Step 0 is already showing when the unlock press returns, so it is recorded here. Its
        // time is right only if this method is called straight after PressUnlock.
        int last = Shop().PreviewSkin();
        steps.emplace_back(last, engine::Time::Now());
        // Three seconds is a cap for a roulette that does not stop; a full one takes 1.8 s plus at
        // most nine frames.
        for (int i = 0; i < Seconds(3) && Shop().RouletteRunning(); ++i) {
            Step();
            // A step is noticed by the preview changing, so a step onto the same skin would go
            // uncounted. RouletteRunning is asked again so that the frame that ends the roulette
            // adds no step.
            if (Shop().PreviewSkin() != last && Shop().RouletteRunning()) {
                last = Shop().PreviewSkin();
                steps.emplace_back(last, engine::Time::Now());
            }
        }
        return steps;
    }
};

TEST_F(ShopTest, TheSkinsButtonOnTheStartScreenOpensTheShopWithoutStartingTheLevel) {
    BootWith(0, {0}, 0);
    ASSERT_FALSE(Open());
    engine::RectTransform* r = SkinsBtn().GetComponent<engine::RectTransform>();
    ASSERT_NE(r, nullptr);
    // Taps at the button's place on the screen, where OpenShop would call Press, so the button has
    // to be reachable over the start screen.
    Tap(ScreenCenter(*r));
    EXPECT_TRUE(Open());
    Tap({540, 960});  // on the shop, over the start screen
    Step(10);
    EXPECT_FALSE(Controller().CanPlayPlayer()) << "taps on the shop never reach the start screen";
    EXPECT_TRUE(FindAny<StartScreen>()->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Shop().m_ShopCamera->GetSceneObject().ActiveSelf()) << "the preview camera runs while open";
    EXPECT_TRUE(Shop().m_ShopCamera->TargetTexture) << "and draws into the screen's picture";
}

TEST_F(ShopTest, OpeningGrowsTheCellsInOneAfterAnotherAndBlocksInputUntilTheyAreIn) {
    BootWith(0, {0, 4}, 4);
    OpenShop();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Cell(i).GetTransform().LocalScale().x, 0) << "cell " << i;
    EXPECT_TRUE(Shop().InputBlocked());
    // One cell starts each frame (0.01 s is less than a frame) in cell order.
    for (int frame = 0; frame < 9; ++frame) {
        // Checked before each Step: in frame 0 only cell 0 is tweening, in frame 8 all nine are,
        // which also needs a cell's tween to last longer than eight frames.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(engine::Tween::IsTweening(Cell(i).GetTransform()), i <= frame) << "frame " << frame << " cell " << i;
        Step();
    }
    // The loop above stepped once more after cell 8 was seen starting, so that start lies one
    // frame back. The wait below gives up after 1 s, so a block that stays on fails the check
    // rather than hanging the test.
    const double lastStarted = engine::Time::Now() - 1.0 / 60;
    while (Shop().InputBlocked() && engine::Time::Now() < lastStarted + 1) Step();
    EXPECT_NEAR(engine::Time::Now() - lastStarted, ShopScreen::ShowSettle, 1.0 / 60 + 1e-6) << "0.25 s after the last cell";
    Step(Seconds(0.5f));
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(Cell(i).GetTransform().LocalScale().x, 1) << "cell " << i;
        EXPECT_EQ(Cell(i).ShowsOwned(), i == 0 || i == 4) << "cell " << i;
    }
    EXPECT_EQ(Selected(), std::vector<int>{4}) << "the worn skin";
    EXPECT_EQ(PreviewDrawn(), std::vector<int>{4});
    EXPECT_EQ(Shop().m_CoinsPanel->m_Text->GetText(), "0");
}

TEST_F(ShopTest, TheUnlockButtonNeedsTheFullPriceAndASkinLeft) {
    // The enabled field says both how the button should look on opening and whether a purchase
    // should go through; enabledAfter is read only when one did. With 500 coins, 500 - 250 leaves
    // the price once more, so the button stays on; with eight skins owned, the purchase leaves
    // neither coins nor a skin to win.
    struct Case {
        const char* name;
        int coins;
        std::vector<int> owned;
        bool enabled, enabledAfter;
    };
    const Case cases[] = {
        {"249 coins", 249, {0}, false, false},
        {"250 coins, spent to 0", 250, {0}, true, false},
        {"500 coins, 250 left", 500, {0}, true, true},
        {"250 coins, the last skin", 250, {0, 1, 2, 3, 4, 5, 6, 7}, true, false},
        {"all nine owned", 5000, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BootWith(c.coins, c.owned, 0);
        OpenAndSettle();
        EXPECT_EQ(UnlockEnabled(), c.enabled);
        // A disabled button looks it: its face turns from green to grey.
        const glm::vec4 face = Shop().m_UnlockRandom->TargetGraphic()->DrawColor();
        // Green has to exceed red by a clear margin; in a grey face the two are about equal, so
        // one comparison serves both looks.
        EXPECT_EQ(face.g > face.r + 0.3f, c.enabled) << "face " << face.r << " " << face.g << " " << face.b;
        // A press that still arrives: refused without the coins or without a skin to win.
        Shop().m_UnlockRandom->SetInteractable(true);
        PressUnlock();
        // Longer than the slowest roulette, 1.8 s plus nine frames or 1.95 s, so the checks below
        // see a finished purchase.
        Step(Seconds(2.5f));
        const bool bought = c.enabled;
        EXPECT_EQ(Coins(), bought ? c.coins - 250 : c.coins);
        EXPECT_EQ(Owned().size(), c.owned.size() + (bought ? 1 : 0));
        // After a refused press the button's state is not compared, because the test itself
        // switched it on above.
        if (bought) {
            EXPECT_EQ(UnlockEnabled(), c.enabledAfter);
        }
        EXPECT_FALSE(Shop().InputBlocked());
    }
}

TEST_F(ShopTest, WithOneSkinLeftTheUnlockCompletesAtOnceWithoutARoulette) {
    BootWith(300, {0, 1, 2, 3, 4, 5, 7, 8}, 2);
    OpenAndSettle();
    PressUnlock();
    // Before any frame: the purchase is complete.
    EXPECT_TRUE(Owns(6));
    EXPECT_EQ(ShopData::Instance()->PlayerSkin(), 6);
    EXPECT_FALSE(Shop().RouletteRunning());
    EXPECT_FALSE(Shop().InputBlocked());
    EXPECT_FALSE(UnlockEnabled()) << "nine skins owned";
    EXPECT_EQ(Selected(), std::vector<int>{6});
    EXPECT_EQ(PreviewDrawn(), std::vector<int>{6});
    EXPECT_EQ(WornVariant(), 6);
    EXPECT_EQ(Coins(), 50);
    EXPECT_EQ(Count("PlayRouletteStep"), 0);
    EXPECT_EQ(Count("PlayUnlock"), 1);
}

TEST_F(ShopTest, WithTwoSkinsLeftTheRouletteAlternatesAndEndsOnTheHigherInTime) {
    // The seed must not matter: with two skins left, a step that avoids the previous one has a
    // single choice.
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        GameLog::Clear();
        BootWith(250, {0, 1, 2, 4, 5, 6, 8}, 5);  // 3 and 7 left
        engine::Random::Seed(static_cast<uint32_t>(seed));
        OpenAndSettle();
        PressUnlock();
        EXPECT_EQ(Coins(), 0) << "spent when the roulette starts";
        EXPECT_TRUE(Shop().RouletteRunning());
        EXPECT_TRUE(Shop().InputBlocked());
        EXPECT_EQ(Selected(), std::vector<int>{}) << "the old selection is lifted";
        EXPECT_EQ(Highlighted(), std::vector<int>{7}) << "the first step leaves the lower one";
        auto steps = RunRoulette();
        ASSERT_EQ(steps.size(), 9u);
        // Nine steps run 7 3 7 3 7 3 7 3 7, so the last one, step 8, is back on the skin the
        // roulette began with.
        for (size_t s = 0; s < steps.size(); ++s) EXPECT_EQ(steps[s].first, s % 2 == 0 ? 7 : 3) << "step " << s;
        // Step s waits s x 0.05 s before step s + 1; each wait ends on the first frame past it.
        for (size_t s = 0; s + 1 < steps.size(); ++s) {
            const double gap = steps[s + 1].second - steps[s].second;
            EXPECT_GE(gap, 0.05 * static_cast<double>(s) - 1e-6) << "after step " << s;
            EXPECT_LT(gap, 0.05 * static_cast<double>(s) + 1.0 / 60 + 1e-6) << "after step " << s;
        }
        // Measured from step 0 to the frame that ended the roulette, so step 8's own wait is
        // included: 0.05 x (0 + 1 + ... + 8) = 1.8 s, and each of the nine waits can overrun by up
        // to a frame.
        const double total = engine::Time::Now() - steps.front().second;
        EXPECT_GE(total, 1.8 - 1e-6);
        EXPECT_LT(total, 1.8 + 9.0 / 60 + 1e-6);
        EXPECT_FALSE(Shop().RouletteRunning());
        EXPECT_TRUE(Owns(7));
        EXPECT_FALSE(Owns(3));
        EXPECT_EQ(Count("PlayRouletteStep"), 9);
        EXPECT_EQ(Count("PlayUnlock"), 1);
    }
}

TEST_F(ShopTest, AfterAnUnlockTheNewSkinIsOwnedSelectedPreviewedWornAndPaidFor) {
    BootWith(620, {0, 2}, 2);
    OpenAndSettle();
    PressUnlock();
    EXPECT_EQ(Shop().m_CoinsPanel->m_Text->GetText(), "370") << "the label follows the spend at once";
    EXPECT_EQ(Shop().PrevCell(), 2) << "the selection stays until the roulette stops";
    EXPECT_EQ(ShopData::Instance()->PlayerSkin(), 2);
    EXPECT_EQ(Owned().size(), 2u) << "the skin is added when the roulette stops";
    // 0.6 s takes in the waits of steps 0 to 4 (0.5 s together), so these checks cover several
    // changes of skin while the roulette is still running.
    for (int i = 0; i < Seconds(0.6f); ++i) {
        Step();
        ASSERT_LE(PreviewDrawn().size(), 1u) << "one skin at a time in the preview";
        ASSERT_LE(Highlighted().size(), 1u);
    }
    auto steps = RunRoulette();
    // The selection moves to the won skin when the roulette stops, so PrevCell names the prize
    // whatever the random draws were.
    const int won = Shop().PrevCell();
    EXPECT_NE(won, 0);
    EXPECT_NE(won, 2);
    ASSERT_EQ(Owned().size(), 3u);
    EXPECT_EQ(Owned().back(), won);
    EXPECT_EQ(ShopData::Instance()->PlayerSkin(), won);
    EXPECT_EQ(Selected(), std::vector<int>{won});
    EXPECT_EQ(Highlighted(), std::vector<int>{});
    EXPECT_EQ(PreviewDrawn(), std::vector<int>{won});
    EXPECT_EQ(WornVariant(), won) << "the arena's player wears it";
    EXPECT_TRUE(Cell(won).ShowsOwned());
    Step();
    EXPECT_EQ(FindAny<SkinNameLabel>()->m_Text->GetText(), content::PlayerSkins()[static_cast<size_t>(won)].Name)
        << "the name under the podium";
    EXPECT_EQ(Coins(), 370);
    EXPECT_TRUE(UnlockEnabled()) << "370 coins is enough for another";
    Step(Seconds(0.6f));
    EXPECT_FLOAT_EQ(Cell(won).GetTransform().LocalScale().x, 1) << "the unlock punch ends where it began";
}

TEST_F(ShopTest, TappingAnOwnedCellSelectsAndWearsItAndOtherTapsDoNothing) {
    BootWith(0, {0, 3, 8}, 0);
    OpenAndSettle();
    TapCell(5);  // locked
    EXPECT_EQ(Selected(), std::vector<int>{0});
    TapCell(8);
    EXPECT_EQ(Selected(), std::vector<int>{8});
    EXPECT_EQ(PreviewDrawn(), std::vector<int>{8});
    EXPECT_EQ(ShopData::Instance()->PlayerSkin(), 8);
    EXPECT_EQ(WornVariant(), 8);
    TapCell(8);  // again
    EXPECT_EQ(Selected(), std::vector<int>{8});
    EXPECT_EQ(PreviewDrawn(), std::vector<int>{8});
    TapCell(3);
    EXPECT_EQ(Selected(), std::vector<int>{3});
    EXPECT_EQ(WornVariant(), 3);

    // Closing and opening again shows the worn skin selected.
    Shop().m_Back->Press();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Shop().m_ShopCamera->GetSceneObject().ActiveSelf());
    OpenAndSettle();
    EXPECT_EQ(Selected(), std::vector<int>{3});
    EXPECT_EQ(PreviewDrawn(), std::vector<int>{3});
}

TEST_F(ShopTest, TheBackKeyClosesTheShopExceptDuringTheRoulette) {
    BootWith(250, {0}, 0);
    OpenAndSettle();
    const auto& stack = MappingController::Instance()->BackActions();
    // Taken with the shop open, so it includes the shop's own back action, and closing must bring
    // it down by one.
    const int withShop = stack.Count();
    PressUnlock();
    PressBackKey();
    EXPECT_TRUE(Open()) << "a purchase under way is not walked away from";
    RunRoulette();
    PressBackKey();
    EXPECT_FALSE(Open());
    EXPECT_EQ(stack.Count(), withShop - 1) << "its action left the stack";
    ExitScreen* exit = FindAny<ExitScreen>();
    ASSERT_NE(exit, nullptr);
    // The press that closed the shop must not also reach the dialog: one press runs one action.
    EXPECT_FALSE(exit->m_Content->ActiveSelf());
    PressBackKey();
    EXPECT_TRUE(exit->m_Content->ActiveSelf()) << "the next press reaches the exit dialog";
}

// Closing the screen, pausing or quitting the game mid-roulette: the coins are spent either way,
// so the skin is owned and worn at once, and a save made by the pause or quit holds both.
TEST_F(ShopTest, APurchaseInterruptedMidRouletteIsCompletedBeforeAnySave) {
    enum How { Close, Pause, Quit };
    struct Case {
        const char* name;
        How how;
    };
    for (const Case& c : {Case{"close", Close}, Case{"pause", Pause}, Case{"quit", Quit}}) {
        SCOPED_TRACE(c.name);
        GameLog::Clear();
        BootWith(400, {0, 1}, 1);
        OpenAndSettle();
        PressUnlock();
        Step(Seconds(0.5f));
        ASSERT_TRUE(Shop().RouletteRunning());
        // The prize is not in the list yet, so a third skin found below can only have come from
        // the interruption.
        ASSERT_EQ(Owned().size(), 2u);
        switch (c.how) {
            case Close: Shop().GetSceneObject().SetActive(false); break;
            case Pause: scene->Pause(true); break;
            case Quit: scene->Quit(); break;
        }
        // No frame is stepped in between: the purchase has to be completed inside the call that
        // closed, paused or quit.
        EXPECT_FALSE(Shop().RouletteRunning());
        ASSERT_EQ(Owned().size(), 3u);
        const int won = Owned().back();
        EXPECT_NE(won, 0);
        EXPECT_NE(won, 1);
        EXPECT_EQ(ShopData::Instance()->PlayerSkin(), won);
        EXPECT_EQ(WornVariant(), won);
        EXPECT_EQ(Coins(), 150);
        EXPECT_FALSE(Shop().InputBlocked());
        EXPECT_EQ(Count("PlayUnlock"), 1);
        if (c.how == Pause) {
            scene->Pause(false);
            // 2 s is longer than a whole roulette, so one that resumed would have finished by now
            // and logged a second unlock.
            Step(Seconds(2));
            EXPECT_EQ(Owned().size(), 3u) << "the stopped roulette does not pick again";
            EXPECT_EQ(Count("PlayUnlock"), 1);
        }
        // Plain Boot rather than BootWith, so the coins and skins checked here come from the save
        // and not from the test. The close case is left out because nothing was paused or quit in
        // it.
        if (c.how != Close) {
            // What the pause or quit saved comes back with the next start.
            Boot();
            EXPECT_EQ(Coins(), 150);
            EXPECT_EQ(ShopData::Instance()->PurchasedSkins(), (std::vector<int>{0, 1, won}));
            EXPECT_EQ(ShopData::Instance()->PlayerSkin(), won);
        }
        ForgetSaves();
    }
}

TEST_F(ShopTest, TheDumpShowsTheShop) {
    BootWith(250, {0, 6}, 6);
    auto closed = StateDump::Build()["shop"];
    EXPECT_FALSE(closed["open"].get<bool>());
    OpenAndSettle();
    PressUnlock();
    Step();
    auto j = StateDump::Build()["shop"];
    EXPECT_TRUE(j["open"].get<bool>());
    EXPECT_TRUE(j["inputBlocked"].get<bool>());
    EXPECT_TRUE(j["roulette"].get<bool>());
    EXPECT_FALSE(j["unlockInteractable"].get<bool>());
    ASSERT_EQ(j["cells"].size(), 9u);
    int highlighted = 0;
    for (int i = 0; i < 9; ++i) {
        const auto& cell = j["cells"][static_cast<size_t>(i)];
        EXPECT_EQ(cell["owned"].get<bool>(), i == 0 || i == 6) << i;
        EXPECT_FALSE(cell["selected"].get<bool>()) << i;
        highlighted += cell["highlighted"].get<bool>();
        if (cell["highlighted"].get<bool>()) { EXPECT_EQ(j["preview"].get<int>(), i); }
    }
    // Without this count the preview check in the loop would also pass when no cell was lit.
    EXPECT_EQ(highlighted, 1);
}

// Each cell shows the icon of its own skin, in the locked and the unlocked look alike; the
// icon is drawn when it is first asked for, and is then the skin's picture.
TEST_F(ShopTest, EachCellShowsItsOwnSkinsIcon) {
    BootWith(0, {0}, 0);
    OpenAndSettle();
    const std::vector<content::SkinDesc> skins = content::PlayerSkins();
    ASSERT_EQ(skins.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ShopCell& cell = Cell(i);
        ASSERT_TRUE(cell.m_LockedItem && cell.m_UnlockedItem);
        const engine::SpritePtr& icon = cell.m_UnlockedItem->GetSprite();
        ASSERT_TRUE(icon);
        // Both looks hold the same sprite, so checking the unlocked picture below covers the
        // locked look as well.
        EXPECT_EQ(cell.m_LockedItem->GetSprite(), icon);
        EXPECT_EQ(icon->Kind, engine::SpriteKind::Texture);
        ASSERT_GT(icon->Size.x, 0);
        // The reference is drawn afresh at the icon's own width and compared value for value, so
        // RenderSkinIcon has to give the same result each time for the same skin and size.
        EXPECT_EQ(icon->PixelData(), content::RenderSkinIcon(skins[static_cast<size_t>(i)], static_cast<int>(icon->Size.x)).Rgba);
    }
}

}  // namespace
}  // namespace game::test
