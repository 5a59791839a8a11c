/*
 * Checks how a Singleton service comes to be registered: by its own creation hook, or by an
 * earlier read through Instance(), whichever happens first. A service that counts its OnAwake
 * calls and a component that wakes before it and reads it let a test choose between the two paths.
 * The tests fill a scene, then call Load, which runs the hooks, and step a frame where a
 * destruction has to take effect. The path taken also decides whether the service's object is
 * marked to survive scene loads.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/Singleton.h"
#include "engine/systems/DefaultSystems.h"
#include "game/diagnostics/RunReset.h"

namespace game {
namespace {

// Small services of our own, so each test controls exactly what the scene holds.
struct Counted : Singleton<Counted> {
    int Awakes = 0;
    void OnAwake() override { ++Awakes; }
};
// Stands for code that asks for the service before the service has woken; what it got stays in
// Seen for the test to check.
struct Reader : engine::ComponentT<Reader> {
    Counted* Seen = nullptr;
    int ExecutionOrder() const override { return -100; }  // runs before the service's own hook
    void Awake() override { Seen = Counted::Instance(); }
};
// Each N makes a type of its own, and with it a Singleton base of its own.
template <int N> struct Pool : Singleton<Pool<N>> {};
struct PoolA : Pool<0> {};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { game::ResetRun(); engine::Log::SetQuiet(true); scene = std::make_unique<engine::Scene>(); engine::DefaultSystems(*scene); }
    void TearDown() override { scene.reset(); }
    void Step() { scene->Frame(1.0f / 60); }
    std::unique_ptr<engine::Scene> scene;
};

TEST_F(SingletonTest, ReadBeforeCreationFindsTheComponentAndOnAwakeRunsOnce) {
    auto& reader = scene->CreateObject("reader").AddComponent<Reader>();
    auto& svc = scene->CreateObject("svc").AddComponent<Counted>();
    scene->Load();
    // The reader's Awake ran first and its read found the service; the service's own hook, coming
    // later, must not run OnAwake a second time.
    EXPECT_EQ(reader.Seen, &svc);
    EXPECT_EQ(svc.Awakes, 1);
    Step();
    engine::Ref<Counted> ref(&svc);
    EXPECT_TRUE(ref) << "nothing destroyed";
}

TEST_F(SingletonTest, DuplicateDestroysItsObjectWithoutOnAwake) {
    auto& first = scene->CreateObject("first").AddComponent<Counted>();
    auto& dupObject = scene->CreateObject("second");
    auto& dup = dupObject.AddComponent<Counted>();
    engine::Ref<engine::SceneObject> dupRef(&dupObject);
    scene->Load();
    EXPECT_EQ(dup.Awakes, 0);
    EXPECT_EQ(Counted::Instance(), &first);
    EXPECT_TRUE(dupRef) << "destroyed at the end of the frame, not at once";
    Step();
    EXPECT_FALSE(dupRef);
    EXPECT_EQ(Counted::Instance(), &first);
    EXPECT_EQ(first.Awakes, 1);
}

TEST_F(SingletonTest, AfterDestructionTheNextReadSearchesAgain) {
    auto& a = scene->CreateObject("a").AddComponent<Counted>();
    auto& bObject = scene->CreateObject("b");
    bObject.SetActive(false);  // not found while inactive, and not created yet
    auto& b = bObject.AddComponent<Counted>();
    scene->Load();
    EXPECT_EQ(Counted::Instance(), &a);
    engine::Destroy(a.GetSceneObject());
    // The destruction takes effect in this frame. With b still inactive, the next read finds
    // nothing and logs it.
    Step();
    EXPECT_EQ(Counted::Instance(), nullptr);
    EXPECT_EQ(engine::Log::Captured().back(), "E: No Counted in the scene");
    bObject.SetActive(true);  // its creation hook registers it
    EXPECT_EQ(b.Awakes, 1);
    EXPECT_EQ(Counted::Instance(), &b);
}

TEST_F(SingletonTest, MissingServiceIsLoggedOnce) {
    scene->Load();
    // Compared as a difference, since other lines may already be in the log; five failed reads
    // must add just one.
    size_t before = engine::Log::Captured().size();
    for (int i = 0; i < 5; ++i) { EXPECT_EQ(Counted::Instance(), nullptr); }
    EXPECT_EQ(engine::Log::Captured().size(), before + 1);
}

TEST_F(SingletonTest, TypesDerivedFromOneGenericBaseRegisterSeparately) {
    auto& p0 = scene->CreateObject("p0").AddComponent<Pool<0>>();
    auto& p1 = scene->CreateObject("p1").AddComponent<Pool<1>>();
    scene->Load();
    EXPECT_EQ(Pool<0>::Instance(), &p0);
    EXPECT_EQ(Pool<1>::Instance(), &p1);
}

TEST_F(SingletonTest, SurviveMarkDependsOnHowTheServiceWasRegistered) {
    auto& parent = scene->CreateObject("parent");
    auto& child = parent.AddChild("child");
    auto& svc = child.AddComponent<Counted>();
    scene->Load();
    EXPECT_FALSE(child.SurvivesSceneLoads()) << "registered by its creation hook on a non-root object";
    EXPECT_EQ(Counted::Instance(), &svc);
    EXPECT_FALSE(child.SurvivesSceneLoads()) << "the mark is made once, when the slot is filled, never by a later read";

    // A service first located by a read is marked even though it is not a root.
    scene.reset();
    scene.reset();  // one scene at a time: the old one goes before the new one is made
    scene = std::make_unique<engine::Scene>();
    engine::DefaultSystems(*scene);
    auto& p2 = scene->CreateObject("parent");
    auto& c2 = p2.AddChild("child");
    c2.AddComponent<Counted>();
    // This reader wakes before the service's hook, so here it is a read that fills the slot.
    scene->CreateObject("reader").AddComponent<Reader>();
    scene->Load();
    EXPECT_TRUE(c2.SurvivesSceneLoads());
}

TEST_F(SingletonTest, RootServiceIsMarkedAtCreation) {
    auto& o = scene->CreateObject("root");
    // Registered by the creation hook, like the first child service in the test above, but on a
    // root object, which is what earns it the mark.
    o.AddComponent<Counted>();
    scene->Load();
    EXPECT_TRUE(o.SurvivesSceneLoads());
}

}  // namespace
}  // namespace game
