// The back key: the removable stack under it, the service that runs the top action on a press,
// and the exit dialog in the real scene (opened and closed by the key, its three buttons, and
// the end of a level closing it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/ui/Button.h"
#include "game/services/ExitScreen.h"
#include "game/services/MappingController.h"
#include "game/services/RemovableStack.h"
#include "tests/game/WinLoseFixture.h"
#include "engine/systems/DefaultSystems.h"

namespace game::test {
namespace {

// --- RemovableStack ------------------------------------------------------------------------

std::vector<int> Items(const RemovableStack<int>& s) {
    std::vector<int> v;
    // Indexes run from the bottom, so the copy lists the oldest push first; an empty stack gives
    // an empty vector.
    for (int i = 0; i < s.Count(); ++i) v.push_back(s.Peek(i));
    return v;
}

// Each row is checked three ways: what Remove returns, the order of what is left, and whether
// Contains still finds the removed value.
TEST(RemovableStackTest, OperationsKeepBottomFirstOrder) {
    struct Case {
        const char* name;
        std::vector<int> pushed;
        int removed;
        bool removedOne;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"from the middle", {1, 2, 3}, 2, true, {1, 3}},
        {"the top", {1, 2, 3}, 3, true, {1, 2}},
        {"the bottom", {1, 2, 3}, 1, true, {2, 3}},
        {"the lowest of duplicates", {5, 1, 5, 2}, 5, true, {1, 5, 2}},
        {"one not there", {1, 2}, 9, false, {1, 2}},
        {"from an empty stack", {}, 1, false, {}},
    };
    for (const Case& c : cases) {
        RemovableStack<int> s;
        for (int v : c.pushed) s.Push(v);
        EXPECT_EQ(s.Remove(c.removed), c.removedOne) << c.name;
        EXPECT_EQ(Items(s), c.left) << c.name;
        // The expected answer comes from the row's own remainder, not from removedOne. With {5, 1,
        // 5, 2}, Remove(5) takes the copy at index 0 and leaves {1, 5, 2}, so it returns true and
        // Contains(5) is still true.
        EXPECT_EQ(s.Contains(c.removed), c.left.end() != std::find(c.left.begin(), c.left.end(), c.removed)) << c.name;
    }
}

TEST(RemovableStackTest, PopAndPeekTakeTheTop) {
    RemovableStack<int> s;
    s.Push(4);
    s.Push(7);
    s.Push(7);  // duplicates are kept
    EXPECT_EQ(s.Count(), 3);
    // Without an index Peek reads the top and leaves it there, so the Pop after it returns the
    // same 7.
    EXPECT_EQ(s.Peek(), 7);
    EXPECT_EQ(s.Pop(), 7);
    EXPECT_EQ(s.Pop(), 7);
    EXPECT_EQ(s.Peek(), 4);
    s.Push(1);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_FALSE(s.Contains(4));
}

TEST(RemovableStackTest, MisuseFailsWithItsMessage) {
    // Turns a call into its error text so that one comparison covers both outcomes. Only
    // InvalidOperationError is caught; an exception of another type escapes and fails the test.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const InvalidOperationError& e) {
            return e.what();
        }
        return "no error";
    };
    RemovableStack<int> empty;
    EXPECT_EQ(message([&] { empty.Pop(); }), "InvalidOperation_EmptyRemovableStack");
    // Peek without an index asks for Count() - 1, which is -1 on an empty stack, and the message
    // shows that index.
    EXPECT_EQ(message([&] { empty.Peek(); }), "Tried to get element -1, but I only have 0");
    RemovableStack<int> two;
    two.Push(1);
    two.Push(2);
    // An index equal to the count is the first one out of range: two items have indexes 0 and 1.
    EXPECT_EQ(message([&] { two.Peek(2); }), "Tried to get element 2, but I only have 2");
    EXPECT_EQ(message([&] { two.Peek(-1); }), "Tried to get element -1, but I only have 2");
    EXPECT_EQ(message([&] { two.Peek(1); }), "no error");
}

// --- MappingController in a scene of its own ----------------------------------------------

struct Recorder : engine::ComponentT<Recorder> {
    // Names in the order the actions ran, so a test can check both which action a press reached
    // and how many ran.
    std::vector<std::string> ran;
    void A() { ran.push_back("A"); }
    void B() { ran.push_back("B"); }
    void C() { ran.push_back("C"); }
    // Closes itself as a panel does, so the next press reaches what lies below.
    void SelfClosing() {
        ran.push_back("self");
        // This runs while the controller is still carrying out the action, so an action must be
        // able to leave the stack during its own call. The callback built here matches the
        // registered one because it has the same target and method.
        MappingController::Instance()->UnregisterBackMapping(BackAction::Of(this, &Recorder::SelfClosing));
    }
};

class MappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input state is shared by the whole process, so a press left over from an earlier test
        // would otherwise reach this scene's first frame.
        engine::Input::Reset();
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        engine::DefaultSystems(*scene);
        scene->CreateObject("MappingController").AddComponent<MappingController>();
        rec = &scene->CreateObject("Recorder").AddComponent<Recorder>();
        scene->Load();
        Frame();
    }
    void Frame() {
        // The scene has to run before EndFrame, which closes the frame's input; that way a press
        // is seen by one frame and is gone in the next.
        scene->Frame(1.0f / 60);
        engine::Input::EndFrame();
    }
    void PressBack() {
        engine::Input::PressBack();
        Frame();
    }
    MappingController& Mapping() { return *MappingController::Instance(); }
    // Builds a new callback at each call, so the tests rely on callbacks being compared by value.
    BackAction Act(void (Recorder::*m)()) { return BackAction::Of(rec, m); }

    std::unique_ptr<engine::Scene> scene;
    // Points at a component in the scene, so it is valid only until the scene is replaced.
    Recorder* rec = nullptr;
};

TEST_F(MappingTest, WithOnlyTheBottomActionAPressDoesNothing) {
    ASSERT_EQ(Mapping().BackActions().Count(), 1);
    // The controller starts with this do-nothing entry without any test registering it. It stays
    // after a press, so there is something to run even when no screen has registered an action.
    EXPECT_TRUE(Mapping().BackActions().Peek() == BackAction::Nothing());
    PressBack();
    EXPECT_TRUE(rec->ran.empty());
    EXPECT_EQ(Mapping().BackActions().Count(), 1);
}

TEST_F(MappingTest, RegisteringTwiceKeepsOneCopyAndUnregisteringAStrangerChangesNothing) {
    Mapping().RegisterBackMapping(Act(&Recorder::A));
    Mapping().RegisterBackMapping(Act(&Recorder::B));
    Mapping().RegisterBackMapping(Act(&Recorder::A));  // already there: not moved to the top
    // The bottom entry, A and B make three. Had the second registration moved A to the top, the
    // press below would run A instead of B.
    EXPECT_EQ(Mapping().BackActions().Count(), 3);
    Mapping().UnregisterBackMapping(Act(&Recorder::C));
    EXPECT_EQ(Mapping().BackActions().Count(), 3);
    PressBack();
    EXPECT_EQ(rec->ran, std::vector<std::string>{"B"});
}

TEST_F(MappingTest, UnregisteringFromTheMiddleLeavesTheTopToRun) {
    for (auto m : {&Recorder::A, &Recorder::B, &Recorder::C}) Mapping().RegisterBackMapping(Act(m));
    Mapping().UnregisterBackMapping(Act(&Recorder::B));  // a fresh callback matches the registered one
    EXPECT_TRUE(Mapping().BackActions().Contains(Act(&Recorder::A)));
    EXPECT_FALSE(Mapping().BackActions().Contains(Act(&Recorder::B)));
    PressBack();
    PressBack();
    EXPECT_EQ(rec->ran, (std::vector<std::string>{"C", "C"}));  // one action per press, the top one
    Frame();                                                     // no press, nothing runs
    EXPECT_EQ(rec->ran.size(), 2u);
}

TEST_F(MappingTest, AnActionThatUnregistersItselfHandsTheNextPressDown) {
    Mapping().RegisterBackMapping(Act(&Recorder::A));
    Mapping().RegisterBackMapping(Act(&Recorder::SelfClosing));
    PressBack();
    PressBack();
    EXPECT_EQ(rec->ran, (std::vector<std::string>{"self", "A"}));
}

// An action is identified by its target and its method together; a difference in either makes it
// another action.
TEST_F(MappingTest, SameMethodOnAnotherTargetIsAnotherAction) {
    Recorder& other = scene->CreateObject("Other").AddComponent<Recorder>();
    EXPECT_FALSE(BackAction::Of(&other, &Recorder::A) == Act(&Recorder::A));
    EXPECT_FALSE(Act(&Recorder::B) == Act(&Recorder::A));
    EXPECT_TRUE(Act(&Recorder::A) == Act(&Recorder::A));
}

// --- The exit dialog in the real scene -----------------------------------------------------

class ExitDialogTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Boot();
        Step();
    }
    // Looked up at each call because a test may replace the scene, which would leave a stored
    // reference dangling.
    ExitScreen& Dialog() const { return *FindAny<ExitScreen>(); }
    // The content object is what gets switched on and off; the ExitScreen component can still be
    // found while the dialog is hidden.
    bool Shown() const { return Dialog().m_Content->ActiveSelf(); }
    void PressBack() {
        engine::Input::PressBack();
        Step();
    }
};

TEST_F(ExitDialogTest, BackOpensAndClosesTheDialog) {
    EXPECT_FALSE(Shown());  // hidden at load
    PressBack();
    EXPECT_TRUE(Shown());
    PressBack();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(engine::Application::QuitRequested());
}

TEST_F(ExitDialogTest, ExitQuitsCancelHidesClearDoesNothing) {
    PressBack();
    ASSERT_TRUE(Shown());
    int coins = Coins();
    int level = Levels().CurrentLevelIndex;
    Dialog().m_ClearProgress->Press();
    Step();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Levels().CurrentLevelIndex, level);
    EXPECT_FALSE(engine::Application::QuitRequested());

    // No frame is stepped after this press, so the button has to hide the dialog within the call
    // itself.
    Dialog().m_CancelButton->Press();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(engine::Application::QuitRequested());

    // Cancel has hidden the dialog, so the key must open it again here. Exit comes last because
    // the checks before it need the quit request to be still unset.
    PressBack();
    Dialog().m_ExitButton->Press();
    EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(ExitDialogTest, TheEndOfALevelClosesTheDialog) {
    struct Case {
        const char* name;
        void (GameController::*end)();
    };
    // Both ways of ending a level go through the same steps, each on a newly booted scene, so the
    // second case does not start from a level that is already over.
    for (const Case& c : {Case{"won", &GameController::WinLevel}, Case{"lost", &GameController::LoseLevel}}) {
        scene.reset();
        Boot();
        Step();
        Play();
        PressBack();
        ASSERT_TRUE(Shown()) << c.name;
        (Controller().*c.end)();
        // Checked without stepping a frame: the dialog has to close during WinLevel or LoseLevel,
        // not in a later update.
        EXPECT_FALSE(Shown()) << c.name;
    }
}

}  // namespace
}  // namespace game::test
