// The social layer: initialisation answers on a later frame, on the main thread, once per request.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Social.h"
#include "engine/systems/DefaultSystems.h"

using namespace engine;

namespace {

// Drives the static Social interface through a live scene, since requests are answered only as
// that scene's frames run. Each test starts with a loaded scene holding the default systems, makes
// requests, then steps frames of 1/60 s and checks which callbacks have run. Social's state is
// static and outlives the scene, so TearDown destroys the scene and then resets Social for the
// next test.
class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetEngineRun();
        Log::SetQuiet(true);
        scene = std::make_unique<Scene>();
        engine::DefaultSystems(*scene);
        scene->CreateObject("Root");
        scene->Load();
    }
    void TearDown() override {
        scene.reset();
        Social::Reset();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Frame(1.0f / 60);
    }
    std::unique_ptr<Scene> scene;
};

TEST_F(SocialTest, InitCompletesOnALaterFrameOnTheMainThread) {
    struct Case {
        int initFrames;
        int framesUntilDone;  // frames stepped after the request before the callback has run
    };
    for (const Case c : {Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.initFrames);
        // Without this the second case would start already initialised by the first, and the
        // IsInitialized check after Init would fail.
        Social::Reset();
        Social::SetInitFrames(c.initFrames);
        std::vector<long long> doneAt;
        std::thread::id thread;
        const long long requested = Time::FrameCount();
        Social::Init([&] {
            doneAt.push_back(Time::FrameCount());
            thread = std::this_thread::get_id();
            EXPECT_TRUE(Social::IsInitialized()) << "initialised by the time the callback runs";
        });
        EXPECT_TRUE(doneAt.empty()) << "never inside the call";
        EXPECT_FALSE(Social::IsInitialized());
        EXPECT_EQ(Social::PendingInits(), 1);
        // With a delay of 3 this runs two frames and leaves the third to the single Step below;
        // with a delay of 1 it runs none.
        Step(c.framesUntilDone - 1);
        EXPECT_TRUE(doneAt.empty());
        Step();
        // Must be an ASSERT, as doneAt[0] below would read past the end if the callback had not
        // run.
        ASSERT_EQ(doneAt.size(), 1u);
        EXPECT_EQ(doneAt[0], requested + c.initFrames);
        EXPECT_EQ(thread, std::this_thread::get_id());
        EXPECT_TRUE(Social::IsInitialized());
        Step(3);
        EXPECT_EQ(doneAt.size(), 1u) << "one answer per request";
    }
}

TEST_F(SocialTest, EveryRequestIsAnsweredAndARequestFromACallbackWaitsForALaterFrame) {
    int answers = 0;
    long long againAt = -1;
    Social::Init([&] { ++answers; });
    Social::Init([&] {
        ++answers;
        Social::Init([&] { againAt = Time::FrameCount(); });
    });
    EXPECT_EQ(Social::InitRequests(), 2);
    // No delay is set in this test, so two answers after one Step rely on a one-frame delay being
    // in force.
    Step();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(againAt, -1) << "asked during this frame's answers: answered on a later one";
    // Still the frame in which the nested request was made, so its answer is due at asked + 1.
    const long long asked = Time::FrameCount();
    Step();
    EXPECT_EQ(againAt, asked + 1);
}

TEST_F(SocialTest, ActivationsAreCountedAndResetForgetsEverything) {
    Social::ActivateApp();
    Social::ActivateApp();
    EXPECT_EQ(Social::Activations(), 2);
    Social::Init({});
    Step();
    EXPECT_TRUE(Social::IsInitialized()) << "an empty callback still completes the initialisation";
    Social::Init([] { ADD_FAILURE() << "dropped by Reset"; });
    Social::Reset();
    EXPECT_FALSE(Social::IsInitialized());
    EXPECT_EQ(Social::Activations(), 0);
    EXPECT_EQ(Social::PendingInits(), 0);
    // Gives a request that survived Reset the frames to come due and fail through its callback.
    Step(2);
}

TEST_F(SocialTest, RequestsThatCannotCompleteNeverDo) {
    // A network that never answers.
    Social::SetInitFrames(0);
    Social::Init([] { ADD_FAILURE() << "no answer expected"; });
    Step(5);
    EXPECT_FALSE(Social::IsInitialized());
    EXPECT_EQ(Social::InitRequests(), 1);

    // A scene that goes away takes its pending requests with it, uncalled.
    Social::SetInitFrames(2);
    Social::Init([] { ADD_FAILURE() << "its scene is gone"; });
    scene.reset();
    scene = std::make_unique<Scene>();
    engine::DefaultSystems(*scene);
    scene->Load();
    // Zero covers the request made with zero init frames as well as the later one.
    EXPECT_EQ(Social::PendingInits(), 0);
    Step(4);
    EXPECT_FALSE(Social::IsInitialized());

    // No scene at all.
    scene.reset();
    Social::Init([] { ADD_FAILURE() << "no scene to answer in"; });
    scene = std::make_unique<Scene>();
    engine::DefaultSystems(*scene);
    scene->Load();
    // The delay is still 2, so three frames would expose a request kept for the new scene.
    Step(3);
    EXPECT_FALSE(Social::IsInitialized());
}

}  // namespace
