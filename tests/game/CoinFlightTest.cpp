// The coin counter and the coin-icon pool on the real scene: the counter's own number against
// the balance, refreshes on spending, and the one-coin flight from a world position.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "tests/game/WinLoseFixture.h"

namespace game::test {
namespace {

TEST_F(ScreensTest, TheCounterShowsZeroUntilItsFirstFrameThenTheBalance) {
    Boot();
    CoinsSystem::Instance()->Coins(120);
    EXPECT_EQ(Counter().Showed(), 0);
    Step();
    EXPECT_EQ(Counter().Showed(), 120);
    EXPECT_EQ(Counter().m_Text->GetText(), "120");
}

TEST_F(ScreensTest, AddCoinMovesOnlyTheDisplayUntilTheNextUpdateView) {
    Boot();
    CoinsSystem::Instance()->Coins(120);
    Step();
    Counter().AddCoin(5);
    Counter().AddCoin(-3);  // any count is taken
    EXPECT_EQ(Counter().m_Text->GetText(), "122");
    EXPECT_EQ(Coins(), 120) << "the balance is not touched";
    Counter().UpdateView();
    EXPECT_EQ(Counter().m_Text->GetText(), "120");
}

TEST_F(ScreensTest, ASuccessfulSpendRefreshesEveryCounterAtOnce) {
    Boot();
    CoinsSystem::Instance()->Coins(300);
    // A second counter, as the shop has its own.
    engine::SceneObject& copy = scene->Instantiate(Counter().GetSceneObject(), Counter().GetTransform().Parent());
    Step();
    CoinsPanel& second = *copy.GetComponent<CoinsPanel>();
    for (CoinsPanel* c : {&Counter(), &second}) c->AddCoin(7);  // both off the balance

    ASSERT_FALSE(CoinsSystem::Instance()->TryToSpend(301));
    EXPECT_EQ(Counter().Showed(), 307) << "a refused spend refreshes nothing";
    EXPECT_EQ(second.Showed(), 307);

    ASSERT_TRUE(CoinsSystem::Instance()->TryToSpend(250));
    EXPECT_EQ(Counter().Showed(), 50);
    EXPECT_EQ(second.Showed(), 50);
    EXPECT_EQ(second.m_Text->GetText(), "50");
}

TEST_F(ScreensTest, TwoCollectsTakeTwoIconsAndAddTwoOnceBothLanded) {
    Boot();
    Step();
    const int shown = Counter().Showed();
    const size_t idle = Pool().IdleCount();
    const engine::Camera& cam = *Pool().m_Cam;
    const glm::vec3 where(2, 0, 1);

    Pool().Collect(where);
    Pool().Collect({-3, 0, 4});
    EXPECT_EQ(Pool().IdleCount(), idle - 2);
    // The last popped icon is the first one collected: last in, first out.
    engine::RectTransform* icon = nullptr;
    for (size_t i = 0; i < Pool().GetTransform().ChildCount(); ++i) {
        auto& o = Pool().GetTransform().GetChild(i)->GetSceneObject();
        if (o.ActiveSelf() && !icon) icon = o.GetComponent<engine::RectTransform>();
    }
    ASSERT_NE(icon, nullptr);
    const glm::vec2 screen(cam.WorldToScreenPoint(where));
    const glm::vec2 a = ScreenCenter(*icon);
    const bool atEither = glm::length(a - screen) < 1.5f ||
                          glm::length(a - glm::vec2(cam.WorldToScreenPoint({-3, 0, 4}))) < 1.5f;
    EXPECT_TRUE(atEither) << "an icon appears on the screen point of its world position";
    EXPECT_FLOAT_EQ(icon->GetTransform().LocalScale().x, 0.5f) << "from half size";

    Step(Seconds(0.5f));
    EXPECT_NEAR(icon->GetTransform().LocalScale().x, 2.0f, 1e-4f) << "grown to double in half a second";
    Step(Seconds(0.5f) - 1);
    EXPECT_EQ(Counter().Showed(), shown) << "nothing has landed before a second";
    Step();
    EXPECT_EQ(Counter().Showed(), shown + 2) << "both land on the same frame";
    EXPECT_EQ(Pool().IdleCount(), idle);
    EXPECT_EQ(Coins(), 0) << "the flight never touches the balance";
}

}  // namespace
}  // namespace game::test
