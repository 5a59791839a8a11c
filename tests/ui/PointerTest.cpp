// Hit testing and the press / drag / release / click routing of the event system.
#include <gmock/gmock.h>

#include <functional>

#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Two images over the canvas centre: "Bottom" first, then "Top" inside a "Holder" rect that
// stretches over the whole canvas, so Top is drawn last. Each case changes something and says
// which of them a tap at the centre reaches.
struct Layout {
    // Takes hits at the centre with a 200x200 image, so it is what a tap reaches whenever Top is
    // out of the way.
    SceneObject* Bottom;
    // Has a rect but neither image nor probe of its own, so by default it can neither be hit nor
    // log anything. The cases use it to carry groups, a probe or a new parent for Top.
    SceneObject* Holder;
    SceneObject* Top;
};

struct HitCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* Name;
    // Runs after the three objects are built but before the scene is loaded.
    std::function<void(UiTest&, Scene&, Layout&)> Change;
    const char* Receiver;  // probe that hears Down and Click, "" for none
    const char* RaycastHit;  // object the raycast reports, "" for none
};

class HitTest : public UiTest, public ::testing::WithParamInterface<HitCase> {};

// Checks the raycast and the event routing separately because they can differ: under a
// non-interactable group the raycast still reports Top while no probe hears the tap.
TEST_P(HitTest, TapAtCentreReachesTheTopmostTarget) {
    Layout l;
    l.Bottom = &AddTarget(*canvasObject, "Bottom", {0, 0}, {200, 200});
    auto& holder = AddRect(*canvasObject, "Holder", {0, 0}, {0, 0});
    // Anchors at opposite corners with a zero size delta make the rect exactly as large as its
    // parent, so Top stays centred on the canvas.
    holder.SetAnchors({0, 0}, {1, 1});
    l.Holder = &holder.GetSceneObject();
    l.Top = &AddTarget(*l.Holder, "Top", {0, 0}, {100, 100});
    GetParam().Change(*this, *scene, l);
    scene->Load();

    EventSystem::RaycastResult hit = EventSystem::Raycast(Centre);
    // A miss converts to false and is compared as an empty string, which is how the table writes
    // "no hit".
    EXPECT_EQ(hit ? hit.Object->Name() : std::string(), GetParam().RaycastHit);
    Tap(Centre);
    std::string r = GetParam().Receiver;
    // Both matchers cover the whole log, so an event that also reached the other probe would fail
    // the case.
    if (r.empty()) { EXPECT_THAT(Take(), IsEmpty()); }
    else EXPECT_THAT(Take(), ElementsAre(r + ".Down", r + ".Up", r + ".Click"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(
        HitCase{"LaterInHierarchyIsOnTop", [](UiTest&, Scene&, Layout&) {}, "Top", "Top"},
        HitCase{"ChildIsAboveParent",
                [](UiTest&, Scene&, Layout& l) {
                    // Ends up as Holder > Bottom > Top. Both images still cover the centre, so
                    // only the parent-child order decides between them.
                    l.Top->GetTransform().SetParent(&l.Bottom->GetTransform(), false);
                    l.Bottom->GetTransform().SetParent(&l.Holder->GetTransform(), false);  // Bottom now last
                },
                "Top", "Top"},
        HitCase{"RaycastTargetOffPassesThrough",
                [](UiTest&, Scene&, Layout& l) { l.Top->GetComponent<Image>()->SetRaycastTarget(false); }, "Bottom",
                "Bottom"},
        HitCase{"DisabledImagePassesThrough",
                [](UiTest&, Scene&, Layout& l) { l.Top->GetComponent<Image>()->SetEnabled(false); }, "Bottom",
                "Bottom"},
        HitCase{"InactiveObjectIsIgnored", [](UiTest&, Scene&, Layout& l) { l.Holder->SetActive(false); }, "Bottom",
                "Bottom"},
        HitCase{"GroupNotBlockingPassesThrough",
                [](UiTest&, Scene&, Layout& l) { l.Holder->AddComponent<CanvasGroup>().SetBlocksRaycasts(false); },
                "Bottom", "Bottom"},
        HitCase{"DisabledGroupHasNoEffect",
                [](UiTest&, Scene&, Layout& l) {
                    // Same setting as in the case before, but on a disabled group, so Top must
                    // block again.
                    auto& g = l.Holder->AddComponent<CanvasGroup>();
                    g.SetBlocksRaycasts(false);
                    g.SetEnabled(false);
                },
                "Top", "Top"},
        HitCase{"InnerGroupIgnoringParentsBlocksAgain",
                [](UiTest&, Scene&, Layout& l) {
                    // The outer group takes its whole subtree out of hit testing; the inner one
                    // cuts Top off from that setting and applies its own, which is left at the
                    // default.
                    l.Holder->AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
                    l.Top->AddComponent<CanvasGroup>().SetIgnoreParentGroups(true);
                },
                "Top", "Top"},
        HitCase{"NonInteractableGroupSwallowsButStillBlocks",
                [](UiTest&, Scene&, Layout& l) { l.Holder->AddComponent<CanvasGroup>().SetInteractable(false); }, "",
                "Top"},
        HitCase{"LabelOverTargetDoesNotSteal",
                [](UiTest& t, Scene&, Layout& l) {
                    // With Top's image out of the way, the label is the only thing left above
                    // Bottom. At 300x300 it covers Bottom's 200x200 completely, so a text that
                    // took hits would show up here.
                    l.Top->GetComponent<Image>()->SetRaycastTarget(false);
                    l.Top->AddChild("Label").AddComponent<RectTransform>().SetSizeDelta({300, 300});
                    // The object just added is fetched again as the last child, since the chain
                    // above ends in a setter call.
                    l.Top->Children().back()->AddComponent<Text>("Tap");
                },
                "Bottom", "Bottom"},
        HitCase{"HandlerAboveTheHitGetsTheEvent",
                [](UiTest&, Scene&, Layout& l) {
                    // Top's own probe goes; the hit bubbles up to a probe on Holder.
                    auto* p = l.Top->GetComponent<Probe>();
                    // Only the probe is disabled. Top's image stays on, so the raycast still
                    // reports Top while the handler is looked for further up.
                    p->SetEnabled(false);
                    l.Holder->AddComponent<Probe>("Holder");
                },
                "Holder", "Top"},
        HitCase{"HigherSortingOrderCanvasIsOnTop",
                [](UiTest&, Scene& s, Layout& l) {
                    // A later canvas with a lower sorting order holds Top: it is drawn below.
                    auto& other = s.CreateObject("Back");
                    other.AddComponent<RectTransform>();
                    other.AddComponent<Canvas>().SetSortingOrder(-1);
                    // Holder stretches over its new canvas too, so Top still lies under the centre
                    // and the sorting order alone decides.
                    l.Holder->GetTransform().SetParent(&other.GetTransform(), false);
                },
                "Bottom", "Bottom"},
        HitCase{"OutsideEverything",
                [](UiTest&, Scene&, Layout& l) {
                    // Bottom now spans x 840 to 1040 and Top 90 to 190, so the tap at x = 540
                    // misses both. Holder still covers the point but has no image to hit.
                    l.Bottom->GetComponent<RectTransform>()->SetAnchoredPosition({400, 0});
                    l.Top->GetComponent<RectTransform>()->SetAnchoredPosition({-400, 0});
                },
                "", ""}),
    [](const ::testing::TestParamInfo<HitCase>& i) { return std::string(i.param.Name); });

TEST_F(UiTest, DragStaysWithThePressedElementAfterThePointerLeavesIt) {
    auto& stick = AddTarget(*canvasObject, "Stick", {0, 0}, {200, 200});
    AddTarget(*canvasObject, "Other", {300, 0}, {200, 200});
    scene->Load();

    // A finger id other than 0 shows that the id is really carried through to the event data
    // checked below.
    Input::FingerDown(3, Centre);
    Frame();
    Input::FingerMove(3, Centre + glm::vec2(150, 0));  // over Other now
    Frame();
    // Other spans x 740 to 940, so this move to x = 860 is over it, yet Other's probe must stay
    // silent.
    Input::FingerMove(3, Centre + glm::vec2(320, 10));
    Frame();
    Frame();  // stationary: no drag event
    Input::FingerUp(3);
    Frame();
    // A press that turned into a drag ends with Up and then EndDrag, and gives no Click.
    EXPECT_THAT(Take(), ElementsAre("Stick.Down", "Stick.BeginDrag", "Stick.Drag", "Stick.Drag", "Stick.Up",
                                    "Stick.EndDrag"));
    // The probe stores copies of the event data, so each drag can be examined after later frames.
    auto& drags = stick.GetComponent<Probe>()->Drags;
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[1].Position, Centre + glm::vec2(320, 10));
    // Delta counts from the previous move, not from the press: 320 - 150 = 170 and 10 - 0 = 10.
    EXPECT_EQ(drags[1].Delta, glm::vec2(170, 10));
    EXPECT_EQ(drags[1].PressPosition, Centre);
    EXPECT_EQ(drags[1].PointerId, 3);
    EXPECT_EQ(drags[1].PointerPress.Get(), &stick);
}

// The distance is measured from the press position and the limit is inclusive. The second move is
// only 2 px long, but it lies sqrt(64 + 36) = 10 px from the press and so starts the drag.
TEST_F(UiTest, MovesBelowTheDragThresholdAreNoDrag) {
    AddTarget(*canvasObject, "Stick", {0, 0}, {200, 200});
    scene->Load();
    // Set explicitly so that the distances below do not depend on the default threshold.
    EventSystem::Current()->SetDragThreshold(10);
    Input::FingerDown(0, Centre);
    Frame();
    Input::FingerMove(0, Centre + glm::vec2(6, 6));  // 8.5 px from the press
    Frame();
    EXPECT_THAT(Take(), ElementsAre("Stick.Down"));
    Input::FingerMove(0, Centre + glm::vec2(8, 6));  // 10 px
    Frame();
    // The move that crosses the threshold gives both events in the same frame; it is not used up
    // by BeginDrag.
    EXPECT_THAT(Take(), ElementsAre("Stick.BeginDrag", "Stick.Drag"));
}

// Both presses arrive in one frame and are released in the opposite order, so a single shared
// press state would send an Up or Click to the wrong element.
TEST_F(UiTest, EachFingerKeepsItsOwnPress) {
    AddTarget(*canvasObject, "Left", {-300, 0}, {200, 200});
    AddTarget(*canvasObject, "Right", {300, 0}, {200, 200});
    scene->Load();
    Input::FingerDown(0, Centre + glm::vec2(-300, 0));
    Input::FingerDown(1, Centre + glm::vec2(300, 0));
    Frame();
    EXPECT_THAT(Take(), ElementsAre("Left.Down", "Right.Down"));
    Input::FingerUp(1);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("Right.Up", "Right.Click"));
    Input::FingerUp(0);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("Left.Up", "Left.Click"));
}

// A button inside a list that handles drags itself (a scroll list, say): which gestures click it.
struct ClickCase {
    const char* Name;
    // Runs after the scene is loaded, so changes to the button here happen in a live scene.
    std::function<void(UiTest&, Button&)> Gesture;
    int Clicks;
};

class ClickTest : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, ClickOnlyWhenReleasedOverAnInteractableButton) {
    // The list's probe handles drags, which makes it the taker of a drag that begins on the button
    // inside it.
    auto& list = AddTarget(*canvasObject, "List", {0, 0}, {800, 800});
    // Built without a probe, since clicks are counted through the listener. The image gives the
    // raycast something to hit; the rect spans x 440 to 640 and y 910 to 1010.
    SceneObject& b = AddRect(list, "Button", {0, 0}, {200, 100}).GetSceneObject();
    b.AddComponent<Image>();
    auto& button = b.AddComponent<Button>();
    int clicks = 0;
    // Captures a local by reference, so the button must not be clicked once the test body has
    // returned.
    button.OnClick().AddListener([&] { ++clicks; });
    scene->Load();
    GetParam().Gesture(*this, button);
    EXPECT_EQ(clicks, GetParam().Clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickTest,
    ::testing::Values(
        ClickCase{"Tap", [](UiTest& t, Button&) { t.Tap(UiTest::Centre); }, 1},
        ClickCase{"DownAndUpInOneFrame",
                  [](UiTest& t, Button&) {
                      // Both events are queued before the frame runs. Looking only at the finger's
                      // state once per frame would miss this tap.
                      Input::FingerDown(0, UiTest::Centre);
                      Input::FingerUp(0);
                      t.Frame();
                  },
                  1},
        ClickCase{"ReleasedOffTheButton",
                  [](UiTest& t, Button&) {
                      Input::FingerDown(0, UiTest::Centre);
                      t.Frame();
                      Input::FingerMove(0, UiTest::Centre + glm::vec2(0, 5));
                      // The release happens at x = 690, past the button's right edge at 640 but
                      // still inside the list, which spans 140 to 940.
                      Input::FingerMove(0, UiTest::Centre + glm::vec2(150, 5));
                      Input::FingerUp(0);
                      t.Frame();
                  },
                  0},
        ClickCase{"MovedWithinTheButtonBelowTheThreshold",
                  [](UiTest& t, Button&) {
                      Input::FingerDown(0, UiTest::Centre);
                      t.Frame();
                      // Too short to start a drag at the default threshold, so the press survives
                      // and still clicks.
                      Input::FingerMove(0, UiTest::Centre + glm::vec2(5, 0));
                      t.Frame();
                      Input::FingerUp(0);
                      t.Frame();
                  },
                  1},
        ClickCase{"DragTakenByTheListCancelsTheClick",
                  [](UiTest& t, Button&) {
                      Input::FingerDown(0, UiTest::Centre);
                      t.Frame();
                      // At x = 580 the release is over the button, so it is the drag going to the
                      // list, not the position, that costs the click.
                      Input::FingerMove(0, UiTest::Centre + glm::vec2(40, 0));  // still over the button
                      t.Frame();
                      Input::FingerUp(0);
                      t.Frame();
                  },
                  0},
        ClickCase{"MadeNonInteractableWhileHeld",
                  [](UiTest& t, Button& b) {
                      Input::FingerDown(0, UiTest::Centre);
                      t.Frame();
                      // The press was accepted while the button was interactable, so the state has
                      // to be checked again at release.
                      b.SetInteractable(false);
                      Input::FingerUp(0);
                      t.Frame();
                  },
                  0},
        ClickCase{"NonInteractable", [](UiTest& t, Button& b) { b.SetInteractable(false), t.Tap(UiTest::Centre); },
                  0},
        ClickCase{"UnderNonInteractableGroup",
                  [](UiTest& t, Button& b) {
                      // The parent is the list; its group reaches down to the button, whose own
                      // interactable flag stays on.
                      b.GetSceneObject().Parent()->AddComponent<CanvasGroup>().SetInteractable(false);
                      t.Tap(UiTest::Centre);
                  },
                  0},
        ClickCase{"FingerCanceled",
                  [](UiTest& t, Button&) {
                      Input::FingerDown(0, UiTest::Centre);
                      t.Frame();
                      // The finger vanishes without an up event, and the held press must not end
                      // as a click.
                      Input::Reset();  // the front end lost the touch
                      t.Frame();
                  },
                  0},
        ClickCase{"ObjectDeactivatedByItsOwnClick",
                  [](UiTest& t, Button& b) {
                      // Runs while the button is still raising its click, so dispatch has to cope
                      // with its object going inactive midway. The first tap counts 1 and the
                      // second adds nothing.
                      b.OnClick().AddListener([&b] { b.GetSceneObject().SetActive(false); });
                      t.Tap(UiTest::Centre);
                      t.Tap(UiTest::Centre);  // hidden now: the list is under the finger
                  },
                  1}),
    [](const ::testing::TestParamInfo<ClickCase>& i) { return std::string(i.param.Name); });

TEST_F(UiTest, ReleaseGoesToThePressedElementEvenWhenItIsDisabledMeanwhile) {
    auto& a = AddTarget(*canvasObject, "A", {0, 0}, {200, 200});
    scene->Load();
    Input::FingerDown(0, Centre);
    Frame();
    a.GetComponent<Probe>()->SetEnabled(false);  // a disabled component hears nothing
    Input::FingerUp(0);
    Frame();
    // Neither Up nor Click is logged, and the release is not passed on to another element.
    EXPECT_THAT(Take(), ElementsAre("A.Down"));
}

TEST_F(UiTest, EventSystemLivesAsLongAsItsScene) {
    AddTarget(*canvasObject, "A", {0, 0}, {200, 200});
    scene->Load();
    ASSERT_NE(EventSystem::Current(), nullptr);
    // No frame runs between the finger going down and the query, so the answer must come from the
    // current input and not from the last frame's events.
    EXPECT_TRUE([&] {
        Input::FingerDown(4, Centre);
        return EventSystem::Current()->IsPointerOverUI(4);
    }());
    Input::Reset();
    // From here on the fixture's canvasObject and canvas pointers must not be used; the rest of
    // the test works on its own canvas.
    Destroy(*canvasObject);
    Frame();
    ASSERT_NE(EventSystem::Current(), nullptr);
    EXPECT_FALSE(EventSystem::Current()->IsPointerOverUI(4));

    // A canvas made later is served by the same system, which routes taps again.
    auto& c2 = scene->CreateObject("Canvas2");
    // Built after the load and without a second one, so the canvas has to join a scene that is
    // already running.
    c2.AddComponent<RectTransform>();
    c2.AddComponent<Canvas>();
    AddTarget(c2, "B", {0, 0}, {200, 200});
    ASSERT_NE(EventSystem::Current(), nullptr);
    // Empties the log so that the final check sees only this tap.
    Take();
    Tap(Centre);
    EXPECT_THAT(Take(), ElementsAre("B.Down", "B.Up", "B.Click"));
}

}  // namespace
