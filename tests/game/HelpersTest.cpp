/*
 * Checks the small vector and list helpers on literal values and on components in a bare scene.
 * The list tests need the scene because destruction takes effect only as a frame runs, so they
 * step it by hand between the call and the check. Both list helpers empty the list they are given,
 * so the tests hold separate references to look at the objects afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/core/CollectionsExtensions.h"
#include "game/core/Vector2Extensions.h"
#include "game/core/Vector3Extensions.h"
#include "engine/systems/DefaultSystems.h"

namespace game {
namespace {

using V3 = Vector3Extensions;

TEST(VectorHelpers, EditOneComponent) {
    EXPECT_EQ(V3::WithY({1, 2, 3}, 7), glm::vec3(1, 7, 3));
    EXPECT_EQ(V3::AddZ({1, 2, 3}, 1), glm::vec3(1, 2, 4));
    EXPECT_EQ(V3::MultiplyX({2, 2, 2}, 3), glm::vec3(6, 2, 2));
    EXPECT_EQ(Vector2Extensions::WithX({1, 2}, 5), glm::vec2(5, 2));
    EXPECT_EQ(Vector2Extensions::MultiplyY({1, 2}, 4), glm::vec2(1, 8));
}

TEST(VectorHelpers, Approximately) {
    struct Case { glm::vec3 a, b; bool equal; };
    // The tolerance grows with the values: a gap of 0.5 passes at a million, yet 0.001 fails at 1.
    // Next to zero it shrinks away, so 1e-30 differs from 0, while two zero vectors must still
    // count as equal.
    for (const Case& c : {Case{{1, 0, 0}, {1.0000001f, 0, 0}, true}, Case{{1, 0, 0}, {1.001f, 0, 0}, false},
                          Case{{0, 0, 0}, {0, 0, 0}, true}, Case{{0, 0, 0}, {0, 1e-30f, 0}, false},
                          Case{{1e6f, 0, 0}, {1e6f + 0.5f, 0, 0}, true}})
        EXPECT_EQ(V3::Approximately(c.a, c.b), c.equal) << c.a.x << " vs " << c.b.x << " / " << c.b.y;
    EXPECT_TRUE(Vector2Extensions::Approximately({1, 2}, {1, 2.0000001f}));
}

struct Tagged : engine::ComponentT<Tagged> {};

TEST(CollectionHelpers, DestroyAllSkipsTheDeadAndEmptiesTheList) {
    engine::Scene scene;
    engine::DefaultSystems(scene);
    scene.Load();
    std::vector<engine::Ref<Tagged>> list;
    for (int i = 0; i < 3; ++i) list.emplace_back(&scene.CreateObject("t" + std::to_string(i)).AddComponent<Tagged>());
    engine::Ref<Tagged> dead = list[0];
    engine::Destroy(dead->GetSceneObject());
    // The frame carries out the destruction, which turns every reference to the component false,
    // including the one still in the list.
    scene.Frame(0.01f);
    ASSERT_FALSE(dead);
    std::vector<engine::Ref<Tagged>> live = {list[1], list[2]};
    int calls = 0;
    CollectionsExtensions::DestroyAll<Tagged>(list, [&](Tagged&) { ++calls; });
    // Three entries less the dead one: the callback takes a reference, so it must not be called
    // for an entry with no component behind it.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(live[0]) << "destruction waits for the end of the frame";
    scene.Frame(0.01f);
    EXPECT_FALSE(live[0]);
    EXPECT_FALSE(live[1]);
}

TEST(CollectionHelpers, DeactivateAllAndRandom) {
    engine::Scene scene;
    engine::DefaultSystems(scene);
    scene.Load();
    std::vector<engine::Ref<Tagged>> list;
    for (int i = 0; i < 2; ++i) list.emplace_back(&scene.CreateObject("t").AddComponent<Tagged>());
    auto keep = list;
    int calls = 0;
    CollectionsExtensions::DeactivateAll<Tagged>(list, [&](Tagged&) { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(keep[0]->GetSceneObject().ActiveSelf());
    // With a single element the only valid index is 0, so repeated draws would show a pick that
    // runs past the end.
    std::vector<int> one = {42};
    for (int i = 0; i < 20; ++i) { EXPECT_EQ(CollectionsExtensions::Random(one), 42); }
}

}  // namespace
}  // namespace game
