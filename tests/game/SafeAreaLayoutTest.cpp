// The real scene on a phone with a notch: with safe insets set, the corner controls (the
// settings button, the coin counters, the shop's back button) and the top bar move in by exactly
// the insets and lie inside them, on screens of different scales; the coins of the win screen's
// flight still land on the counter. The dump's "safeArea" section reports what was laid out.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/SafeArea.h"
#include "game/diagnostics/StateDump.h"
#include "game/shop/ShopScreen.h"
#include "tests/game/WinLoseFixture.h"

namespace game::test {
namespace {

using engine::RectF;

constexpr glm::vec4 kInsets{60, 40, 90, 140};  // left, bottom, right, top, in pixels

RectF FromDump(const nlohmann::ordered_json& section, const char* name) {
    const auto& a = section.at(name);
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a[3].get<float>()};
}

class SafeAreaLayoutTest : public ScreensTest, public ::testing::WithParamInterface<glm::ivec2> {
protected:
    struct Controls {
        RectF Settings, Coins, Progress, ShopBack, ShopCoins;
    };
    Controls Read() {
        const auto dump = StateDump::Build().at("safeArea");
        ShopScreen& shop = *FindAny<ShopScreen>();
        return {FromDump(dump, "settingsButton"), FromDump(dump, "coins"), FromDump(dump, "progress"),
                shop.m_Back->GetComponent<engine::RectTransform>()->GetScreenRect(),
                shop.m_CoinsPanel->GetComponent<engine::RectTransform>()->GetScreenRect()};
    }
};

void ExpectMoved(const RectF& was, const RectF& now, glm::vec2 by, const char* what) {
    EXPECT_NEAR(now.X - was.X, by.x, 0.15f) << what;
    EXPECT_NEAR(now.Y - was.Y, by.y, 0.15f) << what;
    EXPECT_NEAR(now.Width, was.Width, 0.15f) << what;
    EXPECT_NEAR(now.Height, was.Height, 0.15f) << what;
}

void ExpectInside(const RectF& r, glm::vec2 screen, const char* what) {
    EXPECT_GE(r.X, kInsets.x - 0.15f) << what;
    EXPECT_GE(r.Y, kInsets.y - 0.15f) << what;
    EXPECT_LE(r.X + r.Width, screen.x - kInsets.z + 0.15f) << what;
    EXPECT_LE(r.Y + r.Height, screen.y - kInsets.w + 0.15f) << what;
}

TEST_P(SafeAreaLayoutTest, CornerControlsMoveInByTheInsets) {
    const glm::vec2 screen(GetParam());
    engine::Input::SetScreenSize(screen);
    Boot();
    Step();
    const Controls before = Read();
    engine::SafeArea::SetInsets(kInsets);
    Step();
    const Controls after = Read();
    const auto reported = StateDump::Build().at("safeArea").at("insets");
    EXPECT_EQ(reported, nlohmann::ordered_json({60.0, 40.0, 90.0, 140.0}));

    const glm::vec2 topLeft(kInsets.x, -kInsets.w), topRight(-kInsets.z, -kInsets.w);
    const glm::vec2 top((kInsets.x - kInsets.z) * 0.5f, -kInsets.w);
    ExpectMoved(before.Settings, after.Settings, topLeft, "settings button");
    ExpectMoved(before.Coins, after.Coins, topRight, "coin counter");
    ExpectMoved(before.Progress, after.Progress, top, "top bar");
    ExpectMoved(before.ShopBack, after.ShopBack, topLeft, "shop's back button");
    ExpectMoved(before.ShopCoins, after.ShopCoins, topRight, "shop's coin counter");
    for (auto [r, what] : {std::pair{after.Settings, "settings button"}, {after.Coins, "coin counter"},
                           {after.Progress, "top bar"}, {after.ShopBack, "shop's back button"},
                           {after.ShopCoins, "shop's coin counter"}})
        ExpectInside(r, screen, what);
}

// A phone's shape at its own scale (1179x2556 is 1.2 pixels a canvas unit), and the reference.
INSTANTIATE_TEST_SUITE_P(Screens, SafeAreaLayoutTest, ::testing::Values(glm::ivec2(1080, 1920), glm::ivec2(1179, 2556)),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

TEST_F(ScreensTest, UnderInsetsAFlyingCoinStillLandsOnTheCounter) {
    engine::SafeArea::SetInsets(kInsets);
    Boot();
    Step();
    const size_t idle = Pool().IdleCount();
    Pool().Collect({2, 0, 1});
    engine::RectTransform* icon = nullptr;
    for (size_t i = 0; i < Pool().GetTransform().ChildCount(); ++i) {
        auto& o = Pool().GetTransform().GetChild(i)->GetSceneObject();
        if (o.ActiveSelf()) icon = o.GetComponent<engine::RectTransform>();
    }
    ASSERT_NE(icon, nullptr);
    Step(Seconds(1.0f));
    ASSERT_EQ(Pool().IdleCount(), idle) << "landed";
    // The flight ends 16 units above the counter's top-right corner (its anchored position).
    const RectF counter = Counter().GetComponent<engine::RectTransform>()->GetScreenRect();
    const glm::vec2 landed = icon->GetScreenRect().Center();
    EXPECT_NEAR(landed.x, counter.X + counter.Width, 1.0f);
    EXPECT_NEAR(landed.y, counter.Y + counter.Height + 16, 1.0f);
}

}  // namespace
}  // namespace game::test
