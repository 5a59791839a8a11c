// Bot markers on the real scene and canvas: where a marker sits for a bot on and off screen,
// and when markers go back to their pool.
#include <string>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "game/core/Grower.h"
#include "tests/game/EnemyTestSupport.h"

namespace game::test {
namespace {

class MarkerTest : public BotTest {
protected:
    // Puts the bot where the camera sees its body's origin at `screen` (pixels, bottom left
    // origin; the screen is 1080 x 1920, the canvas's reference size, so one canvas unit is one
    // pixel). The marker area is the canvas inset by 59 at the sides and bottom and 420 at the
    // top (under the HUD): 962 x 1441, its centre at (540, 779.5) on screen.
    void PlaceOnScreen(Enemy& bot, glm::vec2 screen) {
        engine::Camera* cam = engine::Camera::Main();
        glm::vec3 near = cam->ScreenToWorldPoint({screen.x, screen.y, 15});
        bot.GetTransform().SetPosition(near);
    }
    glm::vec2 MarkerAt(const PlayerUI& m) { return glm::vec2(m.GetTransform().LocalPosition()); }
    bool EdgeShown(const PlayerUI& m) { return m.m_Marker->ActiveSelf(); }
};

TEST_F(MarkerTest, FloatsAboveABotOnScreenAndSticksToTheEdgesOffIt) {
    struct Case {
        const char* name;
        glm::vec2 screen;
        int level;
        glm::vec2 expected;  // local position in the marker area (centre origin)
        bool edge;
    };
    const Case cases[] = {
        {"middle, level 0", {540, 960}, 0, {0, 180.5f + 160}, false},
        {"on screen, level 2", {300, 700}, 2, {-240, -79.5f + 240}, false},
        {"on screen, level 5", {900, 1400}, 5, {360, 620.5f + 360}, false},
        {"past the right edge", {1400, 800}, 0, {471, 20.5f}, true},
        {"past the left edge, grown", {-300, 1200}, 3, {-471, 420.5f}, true},
        {"past the bottom edge", {700, -100}, 0, {160, -710.5f}, true},
        {"on screen but under the HUD: pinned below it", {540, 1700}, 0, {0, 710.5f}, true},
        {"inside the screen's side margin: pinned inside it", {1060, 900}, 0, {471, 120.5f}, true},
        {"past the right and top edges", {1300, 2300}, 1, {471, 710.5f}, true},
        {"past the left and bottom edges", {-50, -80}, 0, {-471, -710.5f}, true},
    };
    Boot();  // not started: the bots stand where they are put, the markers are shown
    Step();
    Enemy& bot = *Bots()[0];
    PlayerUI* marker = MarkerOf(&bot);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Target()->GetSceneObject().Parent()->Parent(), &bot.GetSceneObject()) << "follows the body on show";
    int level = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.level > level) bot.GetGrower()->Grow(c.level);
        level = c.level;
        PlaceOnScreen(bot, c.screen);
        Step(3);
        glm::vec2 at = MarkerAt(*marker);
        EXPECT_NEAR(at.x, c.expected.x, 0.05f);
        EXPECT_NEAR(at.y, c.expected.y, 0.05f);
        EXPECT_EQ(EdgeShown(*marker), c.edge);
    }
}

TEST_F(MarkerTest, ADeadBotsMarkerGoesBackAtOnceTheOthersStay) {
    Boot();
    Start();
    ASSERT_EQ(ActiveMarkers().size(), 4u);
    size_t idle = Pool().IdleCount();
    Enemy& bot = *Bots()[1];
    PlayerUI* marker = MarkerOf(&bot);
    ASSERT_TRUE(Cut(bot));
    EXPECT_FALSE(marker->GetSceneObject().ActiveSelf());
    EXPECT_EQ(Pool().IdleCount(), idle + 1);
    EXPECT_EQ(ActiveMarkers().size(), 3u);
    for (Enemy* e : Bots()) { EXPECT_NE(MarkerOf(e), nullptr); }
    EXPECT_TRUE(Pool().GetSceneObject().ActiveSelf());
}

// A finished level takes every marker back and hides the pool; the next level's markers wait
// out of sight until its first touch shows them.
TEST_F(MarkerTest, ALevelEndReturnsEveryMarkerAndHidesThemUntilTheNextStart) {
    for (const char* end : {"won", "lost"}) {
        SCOPED_TRACE(end);
        TearDown();
        SetUp();
        Boot();
        EXPECT_TRUE(Pool().GetSceneObject().ActiveSelf()) << "the first level's markers show from the start";
        Start();
        ASSERT_TRUE(Cut(*Bots()[0]));
        if (std::string(end) == "won") Controller().WinLevel();
        else Controller().LoseLevel();
        EXPECT_TRUE(ActiveMarkers().empty());
        EXPECT_EQ(Pool().IdleCount(), 4u + 0u) << "the start capacity, all back";
        EXPECT_FALSE(Pool().GetSceneObject().ActiveSelf());
        Controller().Restart();
        EXPECT_EQ(ActiveMarkers().size(), 4u) << "taken for the new bots";
        EXPECT_EQ(Pool().IdleCount(), 0u) << "no clone needed";
        Step(5);
        EXPECT_FALSE(Pool().GetSceneObject().ActiveSelf()) << "hidden until the first touch";
        Start();
        EXPECT_TRUE(Pool().GetSceneObject().ActiveSelf());
        for (Enemy* e : Bots()) { EXPECT_NE(MarkerOf(e), nullptr); }
    }
}

TEST_F(MarkerTest, AReusedMarkerNoLongerHearsItsEarlierBot) {
    Boot();
    Start();
    std::vector<engine::Ref<Enemy>> old;
    for (Enemy* e : Bots()) old.emplace_back(e);
    NextLevel();  // every marker back, then taken again for the new bots
    ASSERT_EQ(ActiveMarkers().size(), 4u);
    for (auto& o : old) {
        ASSERT_TRUE(o);
        o->Dead().Raise(o.Get());  // the old bots still exist until the end of this frame
    }
    EXPECT_EQ(ActiveMarkers().size(), 4u);
    for (Enemy* e : Bots()) { EXPECT_NE(MarkerOf(e), nullptr); }
}

// Markers never take a tap: one over the stick's area leaves the touch to the stick.
TEST_F(MarkerTest, MarkersLetTapsThrough) {
    Boot();
    Step();
    Enemy& bot = *Bots()[0];
    PlaceOnScreen(bot, {540, 640});  // its marker floats at (540, 800)
    Step(3);
    engine::Input::FingerDown(0, {540, 800});  // on the marker, over the start screen
    Step();
    engine::Input::FingerUp(0);
    Step(2);
    EXPECT_TRUE(Controller().CanPlayPlayer());
}

}  // namespace
}  // namespace game::test
