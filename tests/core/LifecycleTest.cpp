/*
 * Pins down when a scene calls its components' hooks, by building small scenes, advancing them
 * with Step and comparing the recorded calls. Recorder components write to one shared list, and
 * Take hands it over and empties it, so an expectation covers only what happened since the last
 * Take. FixedUpdate depends on accumulated time rather than on frames, so tests about other phases
 * filter it out or keep the frame short. The later tests use components and systems with counters
 * or logs of their own.
 */
#include <gmock/gmock.h>

#include "tests/core/Fixture.h"

using namespace engine;
using namespace engine::test;
using ::testing::ElementsAre;

namespace {

// Lower numbers run first: -15000, then -500, then 0, against the order in which the components
// were added. Awake and OnEnable come as a pair for one component before the next is woken,
// whereas Start, Update and LateUpdate are whole passes over the components.
TEST_F(SceneTest, LoadRunsAwakeInExecutionOrderThenStartBeforeFirstUpdate) {
    auto& a = scene->CreateObject("a");
    auto& b = scene->CreateObject("b");
    Add(a, "zero", 0);
    Add(b, "save", -500);
    Add(b, "analytics", -15000);
    scene->Load();
    EXPECT_THAT(Take(), ElementsAre("analytics.Awake", "analytics.OnEnable", "save.Awake", "save.OnEnable",
                                    "zero.Awake", "zero.OnEnable"));
    Step(1, 0.01f);  // shorter than a physics step: no FixedUpdate this frame
    // Every later hook keeps the execution order too.
    EXPECT_THAT(Take(), ElementsAre("analytics.Start", "save.Start", "zero.Start", "analytics.Update", "save.Update",
                                    "zero.Update", "analytics.LateUpdate", "save.LateUpdate", "zero.LateUpdate"));
}

// The three keep the default order 0, so place in the scene decides: p on the root, then c on its
// child, then s on the next root object.
TEST_F(SceneTest, EqualOrdersKeepSceneOrder) {
    auto& root = scene->CreateObject("root");
    Add(root, "p");
    Add(root.AddChild("child"), "c");
    Add(scene->CreateObject("second"), "s");
    scene->Load();
    EXPECT_THAT(Take(), ElementsAre("p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "s.Awake", "s.OnEnable"));
}

TEST_F(SceneTest, InactiveObjectWaitsForFirstActivation) {
    auto& o = scene->CreateObject("o");
    Add(o, "r");
    o.SetActive(false);
    scene->Load();
    Step(3);
    EXPECT_TRUE(Take().empty());
    // No frame is stepped here: SetActive runs the hooks itself, and Start would only come with a
    // later frame.
    o.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("r.Awake", "r.OnEnable"));
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("r.OnDisable", "r.OnEnable"));  // Awake only once
}

TEST_F(SceneTest, InactiveParentSilencesChildren) {
    auto& parent = scene->CreateObject("p");
    auto& child = parent.AddChild("c");
    Add(child, "c");
    scene->Load();
    Step(1);
    Take();
    parent.SetActive(false);
    // The child's own flag is untouched; only the answer that takes its ancestors into account
    // changes.
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_THAT(Take(), ElementsAre("c.OnDisable"));
    Step(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneTest, DisabledComponentGetsNoStartUntilEnabled) {
    auto& o = scene->CreateObject("o");
    auto& r = Add(o, "r");
    // Unlike an inactive object, a disabled component on an active one still gets Awake at load;
    // OnEnable and Start are what wait.
    r.SetEnabled(false);
    scene->Load();
    EXPECT_THAT(Take(), ElementsAre("r.Awake"));
    Step(2);
    EXPECT_TRUE(Take().empty());
    r.SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("r.OnEnable"));
    Step(1, 0.01f);
    // The two earlier frames of 1/60 s left about 0.013 s over after one step of 0.02 s. This 0.01
    // s completes another step, so FixedUpdate runs here too and is filtered out.
    EXPECT_THAT(TakeNoFixed(), ElementsAre("r.Start", "r.Update", "r.LateUpdate"));
}

TEST_F(SceneTest, FixedStepsFollowElapsedTime) {
    Add(scene->CreateObject("o"), "r");
    scene->Load();
    Step(1, 0.05f);  // 2.5 steps of 0.02 s: two now, the half carries over
    auto calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.FixedUpdate"), 2);
    // The carried 0.01 s and this 0.01 s together make one whole step.
    Step(1, 0.01f);
    calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.FixedUpdate"), 1);
}

TEST_F(SceneTest, DestructionIsCarriedOutAtEndOfFrame) {
    auto& o = scene->CreateObject("o");
    auto& r = Add(o, "r");
    auto& child = o.AddChild("child");
    Add(child, "c");
    scene->Load();
    Step(1);
    Take();
    // Taken while the objects live, since o, r and child dangle once the frame ends and only a Ref
    // can still be asked.
    Ref<SceneObject> ref(&o);
    Ref<Recorder> cref(&r);
    Ref<SceneObject> childRef(&child);
    Destroy(o);
    EXPECT_TRUE(ref);  // still there for the rest of the frame
    EXPECT_TRUE(cref);
    Step(1, 0.01f);
    // Both components still get this frame's updates, then OnDisable goes through the whole
    // subtree, parent first, and only then OnDestroy. The child was not passed to Destroy but goes
    // with its parent.
    EXPECT_THAT(TakeNoFixed(), ElementsAre("r.Update", "c.Update", "r.LateUpdate", "c.LateUpdate", "r.OnDisable",
                                    "c.OnDisable", "r.OnDestroy", "c.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(SceneTest, RefOfReusedSlotStaysNone) {
    scene->Load();
    Ref<SceneObject> old(&scene->CreateObject("first"));
    Destroy(*old.Get());
    Step(1);
    auto& fresh = scene->CreateObject("second");  // may take the freed slot
    // An old Ref must not come alive again by pointing at the newcomer, while a Ref taken from the
    // newcomer itself must resolve.
    EXPECT_FALSE(old);
    EXPECT_EQ(Ref<SceneObject>(&fresh).Get(), &fresh);
}

TEST_F(SceneTest, FindObjectOfTypeSkipsInactiveAndFindsDerived) {
    auto& hidden = scene->CreateObject("hidden");
    Add(hidden, "h");
    // The hidden object was created first, so a search that ignored activity would return its
    // Recorder instead.
    hidden.SetActive(false);
    auto& shown = scene->CreateObject("shown");
    auto& r = Add(shown, "s");
    scene->Load();
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), &r);
    // Asking for the base type matches by inheritance; the Transform is met before the Recorder
    // that was added to the same object.
    EXPECT_EQ(scene->FindObjectOfType<Component>(), &shown.GetTransform());
    shown.SetActive(false);
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), nullptr);
}

// A component that points at parts of its own hierarchy, to check that copies point into the copy.
class Linker : public ComponentT<Linker> {
public:
    // Points into the template, so a copy must get the matching component of its own hierarchy.
    Ref<Recorder> Child;
    Ref<SceneObject> Outside;
    std::vector<Ref<Transform>> All;
    int AwakeCount = 0;
    bool ChildExistedAtAwake = false;

protected:
    // Reading Child here shows whether the reference was already usable when the copy's Awake ran.
    void Awake() override { ++AwakeCount; ChildExistedAtAwake = static_cast<bool>(Child); }
};

TEST_F(SceneTest, InstantiateRemapsInternalReferencesAndRunsCreationHooks) {
    auto& outside = scene->CreateObject("outside");
    auto& tpl = scene->CreateTemplate("tpl");
    tpl.GetTransform().SetLocalScale({2, 2, 2});
    auto& link = tpl.AddComponent<Linker>();
    auto& child = tpl.AddChild("child");
    child.GetTransform().SetLocalPosition({0, 1, 0});
    auto& rec = Add(child, "tc");
    link.Child = &rec;
    link.Outside = &outside;
    link.All = {&tpl.GetTransform(), &child.GetTransform()};
    scene->Load();
    EXPECT_TRUE(Take().empty());  // templates are inert

    auto& parent = scene->CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    // The position is meant in world space although a parent is passed: with the parent at x = 10,
    // a local reading would put the copy at x = 11 instead of 1.
    auto& copy = Instantiate(link, {1, 2, 3}, Transform::FromEuler({0, 90, 0}), &parent.GetTransform());
    // Linker does not write to the shared list, so only the child's Recorder shows up.
    EXPECT_THAT(Take(), ElementsAre("tc.Awake", "tc.OnEnable"));
    EXPECT_EQ(copy.AwakeCount, 1);
    EXPECT_TRUE(copy.ChildExistedAtAwake);
    EXPECT_NE(copy.Child.Get(), &rec);
    EXPECT_EQ(&copy.Child->GetSceneObject(), copy.GetSceneObject().Children()[0].get());
    EXPECT_EQ(copy.Outside.Get(), &outside);  // references out of the template stay as they were
    EXPECT_EQ(copy.All[1].Get(), &copy.GetSceneObject().Children()[0]->GetTransform());
    EXPECT_EQ(link.Child.Get(), &rec);  // the template is untouched
    EXPECT_EQ(copy.GetSceneObject().Parent(), &parent);
    glm::vec3 wp = copy.GetTransform().Position();
    EXPECT_NEAR(wp.x, 1, 1e-5);
    EXPECT_NEAR(wp.z, 3, 1e-5);
    EXPECT_NEAR(copy.GetTransform().LossyScale().x, 2, 1e-6);
    glm::vec3 childWorld = copy.Child->GetTransform().Position();
    // The child's local y of 1 becomes 2 under the scale, the turn about the y axis leaves it
    // alone, and the copy's own height of 2 makes 4.
    EXPECT_NEAR(childWorld.y, 2 + 2, 1e-5);  // the child's offset is scaled by the copy's scale
}

TEST_F(SceneTest, AddComponentAtRuntimeRunsHooksAtOnce) {
    auto& o = scene->CreateObject("o");
    scene->Load();
    Add(o, "late");
    EXPECT_THAT(Take(), ElementsAre("late.Awake", "late.OnEnable"));
    Step(1, 0.01f);
    EXPECT_THAT(TakeNoFixed(), ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
}

class Spawner : public ComponentT<Spawner> {
public:
    int Made = 0;

protected:
    void Update() override {
        // Only the first Update spawns; later frames must not add further Recorders to the list.
        if (Made++ == 0) {
            GetSceneObject().GetScene()->CreateObject("spawned").AddComponent<Recorder>("new", 0);
        }
    }
};

TEST_F(SceneTest, ComponentMadeDuringUpdateStartsNextFrame) {
    scene->CreateObject("s").AddComponent<Spawner>();
    scene->Load();
    Step(1, 0.01f);
    // Not started yet, so not even its LateUpdate runs in the frame it was made.
    EXPECT_THAT(Take(), ElementsAre("new.Awake", "new.OnEnable"));
    // Two frames of 0.01 s add up to about one physics step, which is why FixedUpdate is filtered
    // out below.
    Step(1, 0.01f);
    EXPECT_THAT(TakeNoFixed(), ElementsAre("new.Start", "new.Update", "new.LateUpdate"));
}

TEST_F(SceneTest, ComponentWithoutUpdateLeavesTheList) {
    class Quiet : public ComponentT<Quiet> {};
    for (int i = 0; i < 3; ++i) scene->CreateObject("q").AddComponent<Quiet>();
    scene->Load();
    Step(2);  // the first call of the base hook drops each from the list: nothing to assert but no crash
    auto& q = scene->CreateObject("q2").AddComponent<Quiet>();
    Destroy(q.GetSceneObject());
    Step(1);
    // Destroying the fourth object must leave the first three in the scene, even though they no
    // longer get updates.
    EXPECT_EQ(scene->FindObjectOfType<Quiet>() != nullptr, true);
}

}  // namespace

namespace {

// Layers may come and go while the scene walks its list.
struct LayerBase : engine::SceneSystem {
    engine::Scene* Owner = nullptr;
    std::unique_ptr<LayerBase> Spawn;
    bool RemoveSelf = false;
    // The counters live in the test and outlast the layer, so they can be read after the scene has
    // dropped it.
    int* Ui = nullptr;
    int* Rendered = nullptr;
    void UiEvents() override {
        ++*Ui;
        // The move leaves Spawn null, so the late layer is handed over only once.
        if (Spawn) Owner->AddSystem(std::move(Spawn));
        // Comes last so that no member is read after the scene has been told to drop this layer.
        if (RemoveSelf) Owner->RemoveSystem(this);
    }
    void Render() override { ++*Rendered; }
};
// The number makes each layer a type of its own, as System looks them up by type.
template <int N> struct Layer final : LayerBase {};

TEST_F(SceneTest, SystemsAddedOrRemovedDuringAPhaseAreSafe) {
    int ui[3] = {}, rendered[3] = {};
    auto make = [&](auto layer, int i) {
        layer->Owner = scene.get();
        layer->Ui = &ui[i];
        layer->Rendered = &rendered[i];
        return layer;
    };
    auto first = make(std::make_unique<Layer<0>>(), 0);
    auto leaving = make(std::make_unique<Layer<1>>(), 1);
    first->Spawn = make(std::make_unique<Layer<2>>(), 2);  // the late one
    leaving->RemoveSelf = true;
    scene->AddSystem(std::move(first));
    scene->AddSystem(std::move(leaving));
    scene->Load();
    Step();
    EXPECT_EQ(ui[2], 1) << "a layer added during a phase joins it";
    EXPECT_EQ(ui[1], 1);
    EXPECT_EQ(rendered[1], 0) << "a removed layer hears nothing more";
    EXPECT_EQ(scene->System<Layer<1>>(), nullptr);
    Step();
    EXPECT_EQ(ui[0], 2);
    // Two frames, two renders: the late layer also drew in the frame it was added.
    EXPECT_EQ(rendered[2], 2);
    EXPECT_EQ(ui[1], 1);
}

// Systems a scene is given as it is made: destroyed after all of its objects, newest first.
std::vector<std::string> s_SystemLog;
template <int N> struct Standing final : engine::SceneSystem {
    Standing() { s_SystemLog.push_back("make " + std::to_string(N)); }
    ~Standing() override { s_SystemLog.push_back("free " + std::to_string(N)); }
};
void GiveStandingSystems(Scene& s) {
    s.AddSystem(std::make_unique<Standing<1>>());
    s.AddSystem(std::make_unique<Standing<2>>());
}

// Reads the systems as its object goes, as a body leaving the physics world does.
struct NeedsSystems final : engine::ComponentT<NeedsSystems> {
    // Runs while the scene is being torn down, so Scene::Current() must still answer at that
    // point, as must the lookup of systems.
    ~NeedsSystems() override {
        s_SystemLog.push_back(Scene::Current()->System<Standing<1>>() && Scene::Current()->System<Standing<2>>()
                                  ? "object sees both" : "object sees a system gone");
    }
};

TEST_F(SceneTest, TheSceneMakesItsSystemsFirstAndFreesThemLast) {
    scene.reset();
    s_SystemLog.clear();
    scene = std::make_unique<Scene>();
    EXPECT_EQ(scene->System<Standing<1>>(), nullptr) << "a new scene has no system it was not given";
    GiveStandingSystems(*scene);
    EXPECT_EQ(s_SystemLog, (std::vector<std::string>{"make 1", "make 2"}));
    ASSERT_NE(scene->System<Standing<1>>(), nullptr);
    scene->CreateObject("user").AddComponent<NeedsSystems>();
    scene->Load();
    Step();
    scene.reset();
    EXPECT_EQ(s_SystemLog, (std::vector<std::string>{"make 1", "make 2", "object sees both", "free 2", "free 1"}));
    // A new scene gets systems of its own.
    scene = std::make_unique<Scene>();
    GiveStandingSystems(*scene);
    EXPECT_EQ(s_SystemLog.back(), "make 2");
}

}  // namespace

namespace {

struct AppListener : engine::ComponentT<AppListener> {
    std::vector<std::string> Heard;
    void OnApplicationPause(bool paused) override { Heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { Heard.push_back("quit"); }
};

TEST_F(SceneTest, ApplicationEventsReachEnabledComponentsOnActiveObjects) {
    auto& a = scene->CreateObject("a").AddComponent<AppListener>();
    auto& hiddenObject = scene->CreateObject("hidden");
    auto& hidden = hiddenObject.AddComponent<AppListener>();
    auto& off = scene->CreateObject("off").AddComponent<AppListener>();
    // This one is silenced by its own flag and the hidden one by its object's, so the two
    // conditions are tested apart.
    off.SetEnabled(false);
    scene->Load();
    hiddenObject.SetActive(false);
    scene->Pause(true);
    scene->Pause(false);
    scene->Quit();
    EXPECT_EQ(a.Heard, (std::vector<std::string>{"pause", "resume", "quit"}));
    EXPECT_TRUE(hidden.Heard.empty());
    EXPECT_TRUE(off.Heard.empty());
}

}  // namespace
