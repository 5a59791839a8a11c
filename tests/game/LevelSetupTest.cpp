/*
 * Plays the built game scene through several levels and checks what each level set-up leaves
 * behind: where props, player and camera stand, which arena materials are shown, and what the
 * level counters save. A test either boots the scene as it is or changes it between building and
 * loading, because the creation hooks read the values present at load. Later levels are reached by
 * losing and restarting the current one. Props and the player are then looked up afresh, since
 * pointers from the previous level may no longer be valid.
 */
#include <gmock/gmock.h>

#include <set>

#include "engine/render/Renderers.h"
#include "game/core/ArenaColorController.h"
#include "game/slicing/PropsSpawner.h"
#include "game/fighters/CameraFollower.h"
#include "game/core/IPlayer.h"
#include "game/fighters/Player.h"
#include "game/slicing/SlicedObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

class LevelSetup : public GameTest {
protected:
    // Builds the scene and lets a test adjust it before the creation hooks run.
    template <class F> void BootWith(F adjust) {
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        content::BuildGameScene(*scene);
        adjust();
        scene->Load();
    }
    // Collects the cuttable objects that are direct children of the level root; anything nested
    // deeper is not seen. The pointers belong to the current level, so call this again after
    // NextLevel.
    std::vector<SlicedObject*> Props() const {
        std::vector<SlicedObject*> out;
        for (auto& c : LevelsSystem::Instance()->GlobalRoot()->GetSceneObject().Children())
            if (auto* s = c->GetComponent<SlicedObject>(); s && !c->GetComponent<IPlayer>()) out.push_back(s);  // fighters are cuttable too
        return out;
    }
    // Reaches the next set-up through a loss, so no win is involved. The closing Step completes a
    // frame after the restart, which lets objects destroyed by it go before a test counts what is
    // there.
    void NextLevel() {
        Controller().StartLevel();
        Step();
        Controller().LoseLevel();
        Controller().Restart();
        Step();
    }
};

TEST_F(LevelSetup, TenPropsOnDistinctSpotsUnderTheLevelRoot) {
    Boot();
    for (int level = 0; level < 3; ++level) {
        auto props = Props();
        ASSERT_EQ(props.size(), 10u);
        std::set<std::pair<int, int>> spots;
        for (auto* p : props) {
            glm::vec3 pos = p->GetTransform().Position();
            // Positions are rounded to hundredths, so 1.234 becomes 123. Raw floats would make two
            // props on one spot look distinct over a tiny rounding difference.
            spots.insert({static_cast<int>(std::lround(pos.x * 100)), static_cast<int>(std::lround(pos.z * 100))});
            glm::vec3 e = p->GetTransform().EulerAngles();
            EXPECT_NEAR(e.x, 0, 1e-3);  // turned about the vertical axis only
            // Folds the angle so that values just under 360 count as near zero: 359.9995 + 180
            // leaves 179.9995 after fmod, and minus 180 gives -0.0005, within the tolerance.
            EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0, 1e-3);
        }
        EXPECT_EQ(spots.size(), 10u) << "no two props share a spot";
        NextLevel();
    }
}

// With as many spots as props, a repeated pick would leave some spot empty, so comparing the two
// sets catches it. The positions are noted before loading, while the list is as configured.
TEST_F(LevelSetup, WithExactlyTenSpotsEverySpotIsUsed) {
    std::vector<glm::vec3> spotPositions;
    BootWith([&] {
        auto* spawner = scene->FindObjectOfType<PropsSpawner>();
        spawner->m_SpawnPos.resize(10);
        for (auto& s : spawner->m_SpawnPos) spotPositions.push_back(s->Position());
    });
    std::set<std::pair<int, int>> used, expected;
    for (auto* p : Props()) {
        glm::vec3 pos = p->GetTransform().Position();
        used.insert({static_cast<int>(std::lround(pos.x * 100)), static_cast<int>(std::lround(pos.z * 100))});
    }
    for (auto& s : spotPositions)
        expected.insert({static_cast<int>(std::lround(s.x * 100)), static_cast<int>(std::lround(s.z * 100))});
    EXPECT_EQ(used, expected);
    // If picking a spot removed it from this list, the following levels would have fewer spots to
    // choose from.
    EXPECT_EQ(scene->FindObjectOfType<PropsSpawner>()->m_SpawnPos.size(), 10u) << "the configured list stays whole";
}

TEST_F(LevelSetup, CentreAndEdgeMaterialsComeFromOneIndex) {
    Boot();
    auto* colors = scene->FindObjectOfType<ArenaColorController>();
    std::set<size_t> seen;
    for (int level = 0; level < 12; ++level) {
        auto centre = colors->m_Center->SharedMaterial();
        auto edge = colors->m_Edge->SharedMaterial();
        // A material missing from the list gives an index equal to the list's size, which the
        // assertion below rejects. The search stops at the first match, so a material listed twice
        // would report the lower index.
        size_t ci = std::find(colors->m_Centers.begin(), colors->m_Centers.end(), centre) - colors->m_Centers.begin();
        size_t ei = std::find(colors->m_Edges.begin(), colors->m_Edges.end(), edge) - colors->m_Edges.begin();
        ASSERT_LT(ci, colors->m_Centers.size());
        EXPECT_EQ(ci, ei);
        seen.insert(ci);
        NextLevel();
    }
    // Two different indices in twelve levels are enough; the same pair may well appear twice
    // running.
    EXPECT_GT(seen.size(), 1u) << "the pair changes between levels";
}

TEST_F(LevelSetup, CameraOffsetIsMeasuredOnceAndReused) {
    Boot();
    auto* follower = scene->FindObjectOfType<CameraFollower>();
    glm::vec3 spawn = LevelsSystem::Instance()->m_SpawnPoint->Position();
    glm::vec3 first = follower->GetTransform().Position() - spawn;
    EXPECT_EQ(follower->StartOffset(), first);
    EXPECT_EQ(follower->Target(), LevelsSystem::Instance()->PlayerInstance()->GetGrower());
    // Any new measurement would now differ from the first offset. The target is compared with the
    // player asked for again after the restart, so it must follow the current player while the
    // offset stays.
    follower->GetTransform().SetPosition({30, 20, 10});  // the camera has followed the player away
    NextLevel();
    EXPECT_EQ(follower->StartOffset(), first);
    EXPECT_EQ(follower->Target(), LevelsSystem::Instance()->PlayerInstance()->GetGrower());
}

// A zero offset counts as not yet measured. The camera starts exactly on the spawn point, giving
// zero, so the next set-up measures again and finds (0, 5, -5).
TEST_F(LevelSetup, CameraAtTheSpawnPointIsMeasuredAgainEachTime) {
    BootWith([&] {
        auto* follower = scene->FindObjectOfType<CameraFollower>();
        follower->GetTransform().SetPosition(scene->FindObjectOfType<LevelsSystem>()->m_SpawnPoint->Position());
    });
    auto* follower = scene->FindObjectOfType<CameraFollower>();
    EXPECT_EQ(follower->StartOffset(), glm::vec3(0));
    glm::vec3 spawn = LevelsSystem::Instance()->m_SpawnPoint->Position();
    Controller().StartLevel();
    Step();
    Controller().LoseLevel();
    // Placed right before the set-up, so that no follow step moves it in between.
    follower->GetTransform().SetPosition(spawn + glm::vec3(0, 5, -5));
    Controller().Restart();
    EXPECT_NEAR(follower->StartOffset().y, 5, 1e-5);
    EXPECT_NEAR(follower->StartOffset().z, -5, 1e-5);
}

TEST_F(LevelSetup, PlayerIsPlacedAtTheSpawnPoint) {
    Boot();
    auto* player = LevelsSystem::Instance()->PlayerInstance();
    auto& spawn = *LevelsSystem::Instance()->m_SpawnPoint;
    glm::vec3 d = player->GetTransform().Position() - spawn.Position();
    EXPECT_LT(glm::length(d), 1e-4);
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1;
    // the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(player->GetTransform().Rotation(), spawn.Rotation())), 1.0f, 1e-5);
}

TEST_F(LevelSetup, CountersRoundTripThroughTheirRecord) {
    Boot();
    auto& levels = Levels();
    levels.CurrentLevelIndex = 4;
    levels.LevelCount = 9;
    // The record has to be a snapshot: loading the cleared save must not alter it, or the second
    // load could not bring back 4 and 9. The shown level number is the index plus one, so 4 reads
    // as 5 and a cleared index as 1.
    auto record = levels.Serialize();
    levels.Deserialize(std::make_shared<LevelsSystem::SaveData>());  // a cleared save
    EXPECT_EQ(levels.TotalLevelNumber(), 1);
    EXPECT_EQ(levels.LevelCount, 0);
    levels.Deserialize(record);
    EXPECT_EQ(levels.CurrentLevelIndex, 4);
    EXPECT_EQ(levels.LevelCount, 9);
    EXPECT_EQ(levels.TotalLevelNumber(), 5);
}

}  // namespace
}  // namespace game::test
