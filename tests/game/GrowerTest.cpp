// Growth: the level, the scale it leads to, the punch after it and the event raised at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/Grower.h"
#include "game/core/IPlayer.h"
#include "engine/systems/DefaultSystems.h"

namespace game {
namespace {

struct FakeFighter : engine::ComponentT<FakeFighter>, IPlayer {
    engine::Event<IPlayer*> m_Dead;
    engine::Event<IPlayer*>& Dead() override { return m_Dead; }
    engine::SceneObject* Crown() const override { return nullptr; }
    Grower* GetGrower() const override { return GetComponent<Grower>(); }
    bool IsPlayer() const override { return false; }
    SlicedObject* Sliced() const override { return nullptr; }
    bool Falling() const override { return false; }
    void SetFalling(bool) override {}
};

class GrowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        engine::SceneObject& o = scene->CreateObject("Fighter");
        fighter = &o.AddComponent<FakeFighter>();
        grower = &o.AddComponent<Grower>();
        scene->Load();
    }
    void TearDown() override { scene.reset(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Frame(1.0f / 60);
    }
    float Scale() const { return grower->GetTransform().LocalScale().x; }
    std::unique_ptr<engine::Scene> scene;
    FakeFighter* fighter = nullptr;
    Grower* grower = nullptr;
};

TEST_F(GrowerTest, ScaleIsTheStartScalePlusAQuarterPerLevelHoweverTheLevelWasReached) {
    struct Case {
        const char* name;
        float start;
        std::vector<int> grows;  // Grow arguments, one every `gap` frames
        int gap;
        int level;
    };
    const Case cases[] = {
        {"one up", 1.0f, {-1}, 30, 1},
        {"two ups", 1.5f, {-1, -1}, 30, 2},
        {"jump to a victim's level", 1.0f, {4}, 30, 4},
        {"up, then jump", 0.8f, {-1, 3}, 30, 3},
        {"second growth during the first one's punch", 1.0f, {-1, -1}, 17, 2},
        {"second growth during the first one's tween", 1.0f, {-1, -1}, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();  // a fresh fighter each case; the old scene goes before the new one is made
        SetUp();
        grower->GetTransform().SetLocalScale(glm::vec3(c.start));
        Step();  // first frame: the start scale is taken
        for (int g : c.grows) {
            grower->Grow(g);
            Step(c.gap);
        }
        Step(60);
        EXPECT_EQ(grower->Level(), c.level);
        EXPECT_NEAR(Scale(), c.start + 0.25f * static_cast<float>(c.level), 1e-4f);
        glm::vec3 s = grower->GetTransform().LocalScale();
        EXPECT_NEAR(s.y, s.x, 1e-4f);
        EXPECT_NEAR(s.z, s.x, 1e-4f);
    }
}

TEST_F(GrowerTest, GrowedIsRaisedAtOnceWithTheFighterAndTheNewLevel) {
    Step();
    std::vector<std::pair<IPlayer*, int>> seen;
    float scaleSeen = 0;
    grower->Growed.Subscribe([&](IPlayer* p) {
        seen.push_back({p, grower->Level()});
        scaleSeen = Scale();
    });
    grower->Grow(-1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, static_cast<IPlayer*>(fighter));
    EXPECT_EQ(seen[0].second, 1);
    EXPECT_FLOAT_EQ(scaleSeen, 1.0f) << "before the tween has moved";
}

TEST_F(GrowerTest, TheScaleTweenRunsAQuarterSecondThenAShortPunch) {
    Step();
    grower->Grow(2);
    std::vector<float> scales;
    for (int i = 0; i < 30; ++i) {
        Step();
        scales.push_back(Scale());
    }
    // Frames 1..15: rising to 1.5 (reached on the fifteenth, 0.25 s); then a punch that swings
    // past it and ends back on it by 0.1 s later.
    for (int i = 1; i < 15; ++i) { EXPECT_GE(scales[static_cast<size_t>(i)], scales[static_cast<size_t>(i - 1)]); }
    EXPECT_NEAR(scales[14], 1.5f, 1e-4f);
    float peak = 0;
    for (int i = 15; i < 22; ++i) peak = std::max(peak, std::abs(scales[static_cast<size_t>(i)] - 1.5f));
    EXPECT_GT(peak, 0.02f) << "punched";
    EXPECT_LE(peak, 0.2f + 1e-4f);
    EXPECT_NEAR(scales.back(), 1.5f, 1e-4f);
}

}  // namespace
}  // namespace game
