/*
 * Checks three parts of the engine core: events, sequences and random numbers. The event tests
 * change the listener list while a raise is running and read the call order from a log shared
 * through the fixture. The sequence tests run coroutines owned by components and note the frame
 * number at each resume, which shows when a wait ends and what stops a sequence for good. The last
 * test covers the bounds and repeatability of the random generator.
 */
#include <gmock/gmock.h>

#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "tests/core/Fixture.h"

using namespace engine;
using namespace engine::test;
using ::testing::ElementsAre;

namespace {

// Logs each call as id, method and value. Source must be set before OnB runs, and before OnA runs
// with Other set, as both then use it without a null check.
struct Listener : ComponentT<Listener> {
    std::string Id;
    Event<int>* Source = nullptr;
    Listener* Other = nullptr;
    void OnA(int v) {
        Calls().push_back(Id + ".A" + std::to_string(v));
        if (Other) Source->Unsubscribe(Other, &Listener::OnA);  // removal during a raise
    }
    void OnB(int v) {
        Calls().push_back(Id + ".B" + std::to_string(v));
        Source->Subscribe(this, &Listener::OnA);  // addition during a raise
    }
};

TEST_F(SceneTest, EventCallsInSubscriptionOrderWithTheListAsItWasAtTheStart) {
    auto& o = scene->CreateObject("o");
    auto& a = o.AddComponent<Listener>();
    auto& b = o.AddComponent<Listener>();
    a.Id = "a";
    b.Id = "b";
    Event<int> e;
    a.Source = b.Source = &e;
    e.Raise(0);  // no listener: nothing happens
    a.Other = &b;
    e.Subscribe(&a, &Listener::OnA);
    e.Subscribe(&b, &Listener::OnA);
    e.Subscribe(&b, &Listener::OnB);
    e.Raise(1);
    // b.A was removed by a.A but is still called in this raise; the a.A added by b.B is not.
    EXPECT_THAT(Take(), ElementsAre("a.A1", "b.A1", "b.B1"));
    // Stops a.A from removing b.A again, so the next raise shows the list the first one left
    // behind.
    a.Other = nullptr;
    e.Raise(2);
    // The first raise left a.A, b.B, b.A: the removal closed its gap and b's new subscription went
    // to the end. b.B subscribes b.A once more here, too late to be called in this raise.
    EXPECT_THAT(Take(), ElementsAre("a.A2", "b.B2", "b.A2"));
}

TEST_F(SceneTest, UnsubscribeMatchesTargetAndMethod) {
    auto& o = scene->CreateObject("o");
    auto& a = o.AddComponent<Listener>();
    auto& b = o.AddComponent<Listener>();
    a.Id = "a";
    b.Id = "b";
    Event<int> e;
    a.Source = b.Source = &e;
    e.Subscribe(&a, &Listener::OnA);
    e.Unsubscribe(&b, &Listener::OnA);  // other target: no effect
    e.Unsubscribe(&a, &Listener::OnB);  // other method: no effect
    EXPECT_EQ(e.ListenerCount(), 1u);
    e.Unsubscribe(&a, &Listener::OnA);
    EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST_F(SceneTest, EventSkipsDestroyedListeners) {
    auto& o = scene->CreateObject("o");
    auto& a = o.AddComponent<Listener>();
    a.Id = "a";
    Event<int> e;
    // Nothing unsubscribes this listener, so the event still holds the entry after its target is
    // destroyed.
    e.Subscribe(&a, &Listener::OnA);
    scene->Load();
    Destroy(o);
    Step();
    e.Raise(3);  // would be a dangling call without the liveness guard
    EXPECT_TRUE(Take().empty());
}

struct Sequencer : ComponentT<Sequencer> {
    std::vector<long long> Frames;
    // Notes the frame at the start and after each wait. The argument is taken by value, so the
    // coroutine keeps its own copy across suspensions.
    Sequence Waits(float seconds) {
        Frames.push_back(Time::FrameCount());
        co_await Seconds(seconds);
        Frames.push_back(Time::FrameCount());
        co_await NextFrame();
        Frames.push_back(Time::FrameCount());
    }
    Sequence Forever() {
        for (;;) {
            Frames.push_back(Time::FrameCount());
            co_await NextFrame();
        }
    }
};

TEST_F(SceneTest, SequenceRunsItsFirstStepAtOnceThenResumesOnLaterFrames) {
    auto& s = scene->CreateObject("s").AddComponent<Sequencer>();
    scene->Load();
    Step();  // frame 0
    s.StartSequence(s.Waits(0));
    // The first entry appears before any further step, so StartSequence itself runs the body up to
    // its first wait.
    EXPECT_THAT(s.Frames, ElementsAre(0));
    Step();
    EXPECT_THAT(s.Frames, ElementsAre(0, 1)) << "a wait of zero seconds resumes on the next frame";
    Step();
    EXPECT_THAT(s.Frames, ElementsAre(0, 1, 2));
    EXPECT_EQ(scene->RunningSequences(), 0u);
}

TEST_F(SceneTest, SecondsWaitsForGameTime) {
    auto& s = scene->CreateObject("s").AddComponent<Sequencer>();
    scene->Load();
    s.StartSequence(s.Waits(0.5f));  // before frame 0, at time 0
    Step(29);                        // t = 29/60 < 0.5
    EXPECT_EQ(s.Frames.size(), 1u);
    Step();                          // frame 29, t = 0.5
    // The first entry is -1, the frame count before any step has run. Frame n ends at (n + 1) / 60
    // s, so frame 29 is the first to reach 0.5.
    EXPECT_THAT(s.Frames, ElementsAre(-1, 29));
}

TEST_F(SceneTest, SequenceEndsWithDeactivationOrDestruction) {
    auto& o = scene->CreateObject("s");
    auto& s = o.AddComponent<Sequencer>();
    scene->Load();
    s.StartSequence(s.Forever());
    Step(2);
    o.SetActive(false);
    o.SetActive(true);  // coming back does not revive it
    Step(2);
    // One entry from the start and one from each of the two steps; the steps after reactivation
    // add none.
    EXPECT_EQ(s.Frames.size(), 3u);
    EXPECT_EQ(scene->RunningSequences(), 0u);
    // The object is active again, so a new sequence can start on it; this one is ended by
    // destruction instead.
    s.StartSequence(s.Forever());
    Destroy(o);
    Step(2);
    EXPECT_EQ(scene->RunningSequences(), 0u);
}

TEST_F(SceneTest, SequenceCannotStartOnAnInactiveObject) {
    Log::SetQuiet(true);
    auto& o = scene->CreateObject("s");
    auto& s = o.AddComponent<Sequencer>();
    scene->Load();
    o.SetActive(false);
    s.StartSequence(s.Forever());
    // Not even the first entry is there: calling Forever only creates the coroutine, and its body
    // waits for StartSequence to accept it.
    EXPECT_TRUE(s.Frames.empty());
    EXPECT_EQ(scene->RunningSequences(), 0u);
}

// A sequence that deactivates its own object mid-step must not free itself while running.
struct SelfStopper : ComponentT<SelfStopper> {
    int After = 0;
    Sequence Run() {
        co_await NextFrame();
        GetSceneObject().SetActive(false);
        // The coroutine's frame must outlive this line, so ending the sequence may only free it
        // once the step has suspended.
        ++After;  // still on this coroutine's stack
        co_await NextFrame();
        ++After;
    }
};

TEST_F(SceneTest, SequenceThatDeactivatesItsOwnerFinishesItsStepSafely) {
    auto& s = scene->CreateObject("s").AddComponent<SelfStopper>();
    scene->Load();
    s.StartSequence(s.Run());
    Step(3);
    // The step that switched the object off ran on to its next wait, and the second increment was
    // never reached.
    EXPECT_EQ(s.After, 1);
    EXPECT_EQ(scene->RunningSequences(), 0u);
}

TEST(RandomTest, RangesFollowTheirBounds) {
    // A fixed seed makes the 2000 draws the same on every run, so the check that both 0 and 2 turn
    // up cannot fail by chance.
    Random::Seed(7);
    bool sawZero = false, sawTwo = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "the upper bound is excluded";
        sawZero |= v == 0;
        sawTwo |= v == 2;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // Unlike the int version, the float range may return its upper bound.
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawZero && sawTwo);
    // Equal bounds leave no value below the excluded upper one, so the bound itself is returned.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    Random::Seed(99);
    int a = Random::Range(0, 1000000);
    Random::Seed(99);
    EXPECT_EQ(Random::Range(0, 1000000), a) << "same seed, same run";
}

}  // namespace
