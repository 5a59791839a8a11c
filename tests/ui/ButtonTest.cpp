// Button selection states, the overridable transition hooks, and the colour tint.
#include <gmock/gmock.h>

#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks a button by the sequence of transitions it goes through, not just the state it ends in.
// RecordingButton logs a hook call and then forwards it to the base; this switch supplies the
// state's text, and "!" marks an instant change. Finger changes are followed by Frame() before
// their effect is checked, while setters and SetActive act at once. TakeLog empties the log, so an
// expectation covers only what came after the previous take.
const char* Name(SelectionState s) {
    switch (s) {
    case SelectionState::Normal: return "Normal";
    case SelectionState::Highlighted: return "Highlighted";
    case SelectionState::Pressed: return "Pressed";
    case SelectionState::Selected: return "Selected";
    case SelectionState::Disabled: return "Disabled";
    }
    return "?";
}

// A derived button, as the game's shrinking button is: it records what the base hands it and
// still performs the standard transition.
class RecordingButton : public ComponentT<RecordingButton, Button> {
public:
    std::vector<std::string> Log;

protected:
    void DoStateTransition(SelectionState state, bool instant) override {
        Log.push_back(std::string(Name(state)) + (instant ? "!" : ""));
        Button::DoStateTransition(state, instant);
    }
    void InstantClearState() override {
        Log.push_back("Clear");
        Button::InstantClearState();
    }
};

class ButtonTest : public UiTest {
protected:
    // The base SetUp comes first because it provides canvasObject and scene. Loading comes last so
    // that the button is enabled with its image and listener already in place; that first enable
    // logs "Normal!", which several tests drop with an opening TakeLog().
    void SetUp() override {
        UiTest::SetUp();
        SceneObject& o = AddRect(*canvasObject, "Button", {0, 0}, {200, 100}).GetSceneObject();
        image = &o.AddComponent<Image>();
        button = &o.AddComponent<RecordingButton>();
        button->OnClick().AddListener([this] { ++clicks; });
        scene->Load();
    }
    std::vector<std::string> TakeLog() {
        auto l = button->Log;
        button->Log.clear();
        return l;
    }
    Image* image = nullptr;
    RecordingButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, TapGoesNormalPressedNormal) {
    EXPECT_THAT(TakeLog(), ElementsAre("Normal!"));  // OnEnable at load, instant
    Input::FingerDown(0, Centre);
    Frame();
    EXPECT_EQ(button->CurrentSelectionState(), SelectionState::Pressed);
    Input::FingerUp(0);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("Pressed", "Normal"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, LeavingAndComingBackWhileHeld) {
    TakeLog();
    Input::FingerDown(0, Centre);
    Frame();
    // The button is 200 wide around Centre, so an offset of 300 is outside it and 10 is back
    // inside. The finger stays down throughout, and a release inside still counts as one click.
    Input::FingerMove(0, Centre + glm::vec2(300, 0));
    Frame();
    Input::FingerMove(0, Centre + glm::vec2(10, 0));
    Frame();
    Input::FingerUp(0);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("Pressed", "Normal", "Pressed", "Normal"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ASecondFingerKeepsItPressed) {
    TakeLog();
    Input::FingerDown(0, Centre);
    Input::FingerDown(1, Centre + glm::vec2(20, 0));
    Frame();
    Input::FingerUp(0);
    Frame();
    EXPECT_EQ(button->CurrentSelectionState(), SelectionState::Pressed);
    Input::FingerUp(1);
    Frame();
    EXPECT_EQ(button->CurrentSelectionState(), SelectionState::Normal);
    // Two presses and two releases give four hook calls: the hook also runs when the state stays
    // Pressed, so an override must cope with repeats.
    EXPECT_THAT(TakeLog(), ElementsAre("Pressed", "Pressed", "Pressed", "Normal"));
}

TEST_F(ButtonTest, InteractabilityDrivesDisabled) {
    TakeLog();
    button->SetInteractable(false);
    EXPECT_EQ(button->CurrentSelectionState(), SelectionState::Disabled);
    Tap(Centre);  // a disabled button neither changes state nor clicks
    button->SetInteractable(false);  // no change, no transition
    button->SetInteractable(true);
    EXPECT_THAT(TakeLog(), ElementsAre("Disabled", "Normal"));
    EXPECT_EQ(clicks, 0);

    auto& group = canvasObject->AddComponent<CanvasGroup>();
    group.SetInteractable(false);
    // IsInteractable() also takes the enclosing group into account, while Interactable() reports
    // the button's own flag, which the group leaves alone.
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_TRUE(button->Interactable());
    group.SetInteractable(true);
    EXPECT_THAT(TakeLog(), ElementsAre("Disabled", "Normal"));
}

TEST_F(ButtonTest, InteractabilityChangeReachesAnInactiveButton) {
    TakeLog();
    button->GetSceneObject().SetActive(false);
    button->SetInteractable(false);
    button->GetSceneObject().SetActive(true);
    // Deactivation clears at once; the change of flag is still reported (a derived button
    // decides itself what to do while inactive); activation re-applies the state instantly.
    EXPECT_THAT(TakeLog(), ElementsAre("Clear", "Disabled", "Disabled!"));
}

TEST_F(ButtonTest, DeactivatingWhilePressedClearsThePress) {
    TakeLog();
    Input::FingerDown(0, Centre);
    Frame();
    // Finger 0 is never lifted, so a Normal state after reactivation shows that deactivating
    // dropped the press itself.
    button->GetSceneObject().SetActive(false);
    button->GetSceneObject().SetActive(true);
    EXPECT_EQ(button->CurrentSelectionState(), SelectionState::Normal);
    EXPECT_THAT(TakeLog(), ElementsAre("Pressed", "Clear", "Normal!"));
}

TEST_F(ButtonTest, ColourTintFadesTheTintAndLeavesTheColour) {
    image->SetColor({1, 0.5f, 0.5f, 1});
    ColorBlock colors;
    colors.PressedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.FadeDuration = 0.1f;
    button->SetColors(colors);
    Input::FingerDown(0, Centre);
    Frame();
    Frame();
    Frame();  // 2 of the 6 frames of the fade
    glm::vec4 mid = image->Tint();
    EXPECT_GT(mid.r, 0.5f);
    EXPECT_LT(mid.r, 1.0f);
    // Six more frames outlast the four left of the fade; the exact comparison requires it to end
    // on the target value, not near it.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(image->Tint(), colors.PressedColor);
    EXPECT_EQ(image->Color(), glm::vec4(1, 0.5f, 0.5f, 1));
    // The drawn colour is the component-wise product of colour and tint: 1 * 0.5, 0.5 * 0.5 =
    // 0.25, and alpha 1 * 1.
    EXPECT_EQ(image->DrawColor(), glm::vec4(0.5f, 0.25f, 0.25f, 1));

    button->SetTransition(ButtonTransition::None);
    Input::FingerUp(0);
    Frame();
    EXPECT_EQ(image->Tint(), colors.PressedColor);  // no transition configured: untouched
}

TEST_F(ButtonTest, GroupAlphaMultipliesTheDrawnColour) {
    auto& outer = canvasObject->AddComponent<CanvasGroup>();
    outer.SetAlpha(0.5f);
    button->GetSceneObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.25f);
    // Two groups at 0.5 gave 0.5 * 0.5 = 0.25; cutting off the parents leaves the button's own
    // 0.5.
    button->GetSceneObject().GetComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.5f);
}

TEST(ButtonClickedEventTest, ListenersRunInOrderFromASnapshot) {
    ButtonClickedEvent e;
    std::vector<int> calls;
    e.AddListener([&] {
        calls.push_back(1);
        // This listener joins the list while Invoke is running, which the snapshot must tolerate;
        // it would first run in a later Invoke.
        e.AddListener([&] { calls.push_back(9); });  // not called in this invoke
    });
    e.AddListener([&] { calls.push_back(2); });
    e.Invoke();
    EXPECT_THAT(calls, ElementsAre(1, 2));
    ButtonClickedEvent copy = e;  // a cloned button starts without listeners
    EXPECT_EQ(copy.ListenerCount(), 0u);
    e.RemoveAllListeners();
    calls.clear();
    e.Invoke();
    EXPECT_THAT(calls, IsEmpty());
}

}  // namespace
