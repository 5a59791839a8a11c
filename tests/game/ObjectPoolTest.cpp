/*
 * Exercises a pool that hands out clones of a template component and takes them back. The pool
 * fills itself in its creation hook, Pop takes an idle instance or makes a clone when there is
 * none, and Push parks an instance, inactive, under the pool's object. Template and capacity must
 * therefore be set before the scene loads. The scene owns the pool, the template and the clones,
 * so raw pointers to them are good only while that scene lives.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/ObjectPool.h"
#include "engine/systems/DefaultSystems.h"

namespace game {
namespace {

// Id shows which template a clone was copied from: 7 for the fixture's, 9 for the second pool's. A
// 0 would mean the template's value was not copied.
struct Token : engine::ComponentT<Token> {
    int Id = 0;
};
// Naming itself as a template argument gives each pool a base class of its own, and so its own
// Instance(), even though both hold Token.
struct TokenPool : ObjectPool<Token, TokenPool> {};
struct OtherPool : ObjectPool<Token, OtherPool> {};

// Pops from the pool in its own creation hook, before the pool's hook has run.
struct EarlyUser : engine::ComponentT<EarlyUser> {
    Token* Got = nullptr;
    int ExecutionOrder() const override { return -100; }
    void Awake() override { Got = TokenPool::Instance()->Pop({1, 2, 3}); }
};

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        engine::SceneObject& tpl = scene->CreateTemplate("TokenTpl");
        prefab = &tpl.AddComponent<Token>();
        prefab->Id = 7;
    }
    void TearDown() override { scene.reset(); }

    // Sets template and capacity before loading, as the creation hook reads them. Pass false for
    // load when more objects must be added first; the test then has to load the scene itself.
    TokenPool& MakePool(int capacity, bool load = true) {
        auto& p = scene->CreateObject("Pool").AddComponent<TokenPool>();
        p.m_Prefab = prefab;
        p.m_StartCapacity = capacity;
        if (load) scene->Load();
        return p;
    }
    // Checks the object's own active flag, which stays set when merely a parent is switched off,
    // and requires the pool to be the direct parent.
    static bool IdleUnder(const Token& t, const engine::SceneObject& pool) {
        return !t.GetSceneObject().ActiveSelf() && t.GetSceneObject().Parent() == &pool;
    }

    std::unique_ptr<engine::Scene> scene;
    // Points into the current scene, so it must be set again whenever a test replaces the scene.
    Token* prefab = nullptr;
};

TEST_F(ObjectPoolTest, CreationPrefillsInactiveClonesUnderThePool) {
    for (int capacity : {0, -2, 3}) {
        SCOPED_TRACE(capacity);
        scene.reset();  // one scene at a time: the old one must be gone before the next is made
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        prefab = &scene->CreateTemplate("TokenTpl").AddComponent<Token>();
        TokenPool& pool = MakePool(capacity);
        // Negative capacities count as zero. Casting -2 straight to size_t would give a huge
        // number instead.
        size_t expected = capacity > 0 ? static_cast<size_t>(capacity) : 0;
        EXPECT_EQ(pool.IdleCount(), expected);
        ASSERT_EQ(pool.GetSceneObject().Children().size(), expected);
        for (auto& ch : pool.GetSceneObject().Children()) {
            ASSERT_NE(ch->GetComponent<Token>(), nullptr);
            EXPECT_FALSE(ch->ActiveSelf());
            EXPECT_NE(ch->GetComponent<Token>(), prefab) << "a clone, not the template";
        }
    }
}

// Growth is one clone per Pop, not a batch: the children go from 1 to 2 while the idle count stays
// at 0.
TEST_F(ObjectPoolTest, PopOnAnEmptyPoolClonesExactlyOneAndStaysEmpty) {
    TokenPool& pool = MakePool(0);
    Token* a = pool.Pop({4, 0, 1});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Id, 7) << "cloned from the configured template";
    EXPECT_TRUE(a->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(4, 0, 1));
    EXPECT_EQ(pool.IdleCount(), 0u);
    EXPECT_EQ(pool.GetSceneObject().Children().size(), 1u) << "stays under the pool until re-parented";
    Token* b = pool.Pop({0, 0, 0});
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.GetSceneObject().Children().size(), 2u);
}

// The instance counts as handed out although it is inactive, so the active flag alone does not
// tell idle instances from those in use.
TEST_F(ObjectPoolTest, PopWithoutActivationIsPlacedButInactive) {
    TokenPool& pool = MakePool(1);
    Token* t = pool.Pop({-2, 5, 3}, false);
    EXPECT_FALSE(t->GetSceneObject().ActiveSelf());
    EXPECT_EQ(t->GetTransform().Position(), glm::vec3(-2, 5, 3));
    EXPECT_EQ(pool.IdleCount(), 0u);
}

// After pushing a and then b, b comes out first. The child count staying at 2 shows that both pops
// were served from stock.
TEST_F(ObjectPoolTest, PushThenPopIsLastInFirstOutAndPopDoesNotCloneWhileStocked) {
    TokenPool& pool = MakePool(0);
    Token* a = pool.Pop({});
    Token* b = pool.Pop({});
    pool.Push(a);
    pool.Push(b);
    EXPECT_EQ(pool.IdleCount(), 2u);
    EXPECT_EQ(pool.Pop({}), b);
    EXPECT_EQ(pool.Pop({}), a);
    EXPECT_EQ(pool.GetSceneObject().Children().size(), 2u) << "no clone while instances were idle";
}

TEST_F(ObjectPoolTest, PushKeepsTheWorldPoseAndParksUnderThePool) {
    TokenPool& pool = MakePool(1);
    pool.GetTransform().SetPosition({10, 0, 0});
    engine::SceneObject& holder = scene->CreateObject("Holder");
    holder.GetTransform().SetPosition({0, 3, 0});
    holder.GetTransform().SetLocalScale(glm::vec3(2));
    Token* t = pool.Pop({});
    t->GetTransform().SetParent(&holder.GetTransform(), false);
    t->GetTransform().SetLocalPosition({1, 0, 0});
    // The holder sits at (0, 3, 0) with scale 2, so local (1, 0, 0) is (2, 3, 0) in the world. The
    // pool was moved to x = 10 so that a Push keeping local values would show, landing at (11, 0,
    // 0).
    glm::vec3 world = t->GetTransform().Position();
    glm::vec3 scale = t->GetTransform().LossyScale();
    pool.Push(t);
    EXPECT_TRUE(IdleUnder(*t, pool.GetSceneObject()));
    EXPECT_NEAR(glm::distance(t->GetTransform().Position(), world), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(t->GetTransform().LossyScale(), scale), 0, 1e-5f);
}

TEST_F(ObjectPoolTest, AnInstanceDestroyedWithItsNewParentIsLostAndReplacedByAClone) {
    TokenPool& pool = MakePool(1);
    engine::SceneObject& level = scene->CreateObject("Level");
    Token* t = pool.Pop({});
    engine::Ref<Token> ref(t);
    t->GetTransform().SetParent(&level.GetTransform());
    engine::Destroy(level);
    // Destruction takes effect during the frame; afterwards t dangles and only ref may be asked.
    // The lost instance had left the pool's object, so the single child counted below is the new
    // clone.
    scene->Frame(1.0f / 60);
    EXPECT_FALSE(ref);
    Token* fresh = pool.Pop({});
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(pool.GetSceneObject().Children().size(), 1u);
}

TEST_F(ObjectPoolTest, EachConcretePoolIsItsOwnServiceWithItsOwnTemplate) {
    TokenPool& a = MakePool(1, false);
    auto& b = scene->CreateObject("Other").AddComponent<OtherPool>();
    auto& otherTpl = scene->CreateTemplate("OtherTpl").AddComponent<Token>();
    otherTpl.Id = 9;
    b.m_Prefab = &otherTpl;
    b.m_StartCapacity = 2;
    // One load runs both creation hooks, so both pools must be fully configured by now. The counts
    // 1 and 2 and the Ids 7 and 9 would reveal any stock or template shared between them.
    scene->Load();
    EXPECT_EQ(TokenPool::Instance(), &a);
    EXPECT_EQ(OtherPool::Instance(), &b);
    EXPECT_EQ(a.IdleCount(), 1u);
    EXPECT_EQ(b.IdleCount(), 2u);
    EXPECT_EQ(OtherPool::Instance()->Pop({})->Id, 9);
    EXPECT_EQ(TokenPool::Instance()->Pop({})->Id, 7);
}

TEST_F(ObjectPoolTest, PopBeforeThePoolsCreationHookGrowsAndTheHookStillPrefills) {
    auto& user = scene->CreateObject("User").AddComponent<EarlyUser>();
    // MakePool also loads the scene, so the early user has to be added before it. Three children
    // result: the clone made for the early Pop plus the full prefill of 2, which is not reduced by
    // the instance already out.
    TokenPool& pool = MakePool(2);
    ASSERT_NE(user.Got, nullptr);
    EXPECT_EQ(user.Got->GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(pool.IdleCount(), 2u);
    EXPECT_EQ(pool.GetSceneObject().Children().size(), 3u);
}

}  // namespace
}  // namespace game
