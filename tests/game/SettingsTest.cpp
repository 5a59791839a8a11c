// The settings panel in the real scene: opening and closing through its button, the back key
// and touches outside it, its place on the back-key stack above the exit dialog, the three
// switches with their pictures and stored values, the pulse on turning vibration on, and the
// separate vibration button keeping its own picture.
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AudioSystem.h"
#include "game/services/ExitScreen.h"
#include "game/services/MappingController.h"
#include "game/services/Settings.h"
#include "game/services/VibroButton.h"
#include "game/services/Vibrator.h"
#include "tests/game/WinLoseFixture.h"

namespace game::test {
namespace {

using engine::HapticImpact;
using engine::Haptics;
using engine::Preferences;

class SettingsTest : public ScreensTest {
protected:
    void BootAndSettle() {
        Boot();
        Step(30);  // past the haptics' start-up quiet time
    }
    // Searched for anew on each call, as some tests throw the scene away and build another; a kept
    // pointer would outlive its panel.
    Settings& Panel() const { return *FindAny<Settings>(); }
    bool ExitShown() const { return FindAny<ExitScreen>()->m_Content->ActiveSelf(); }
    // The press is only queued as input; the frame after it lets the game react, so callers can
    // check the result at once.
    void PressBack() {
        engine::Input::PressBack();
        Step();
    }
    // The button toggles, so call this only while the panel is closed; on an open panel it would
    // close it.
    void Open() {
        Panel().m_SettingsButton->Press();
        Step(20);  // the opening motion
    }
    const MappingController& Mapping() const { return *MappingController::Instance(); }
    // Tells a switch that was never stored from one stored as 0, which reading the number alone
    // could not.
    static std::optional<int> Stored(const std::string& key) {
        if (!Preferences::HasKey(key)) return std::nullopt;
        return Preferences::GetInt(key);
    }
};

TEST_F(SettingsTest, ButtonOpensAndClosesThroughTheShowParameter) {
    BootAndSettle();
    Settings& s = Panel();
    EXPECT_FALSE(s.IsShown());
    EXPECT_EQ(s.m_Animator->CurrentState(), "Hidden");
    // Counted before the panel opens, since other screens may have actions on the stack. The
    // checks then look at the change only: one more while open, the same as before once closed.
    int below = Mapping().BackActions().Count();

    Open();
    EXPECT_TRUE(s.IsShown());
    EXPECT_TRUE(s.m_Animator->GetBool("Show"));
    EXPECT_EQ(s.m_Animator->CurrentState(), "Shown");
    EXPECT_EQ(Mapping().BackActions().Count(), below + 1);

    s.m_SettingsButton->Press();
    Step();
    EXPECT_FALSE(s.IsShown());
    EXPECT_FALSE(s.m_Animator->GetBool("Show"));
    EXPECT_EQ(Mapping().BackActions().Count(), below);
}

TEST_F(SettingsTest, BackClosesThePanelFirstThenReachesTheExitDialog) {
    BootAndSettle();
    Open();
    PressBack();
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_FALSE(ExitShown());
    // Each press must be used up by one screen. The first closed the panel and left the dialog
    // alone, this one opens the dialog, and the third closes it without bringing the panel back.
    PressBack();
    EXPECT_TRUE(ExitShown());
    PressBack();
    EXPECT_FALSE(ExitShown());
    EXPECT_FALSE(Panel().IsShown());
}

TEST_F(SettingsTest, ATouchOutsideClosesOnItsFirstFrameOneInsideDoesNot) {
    BootAndSettle();
    int below = Mapping().BackActions().Count();
    Open();
    glm::vec2 inside = ScreenCenter(*Panel().m_SettingsRect);
    engine::Input::FingerDown(0, inside);
    Step(3);  // held inside: stays open
    EXPECT_TRUE(Panel().IsShown());
    engine::Input::FingerUp(0);
    Step();
    EXPECT_TRUE(Panel().IsShown());

    glm::vec2 outside = {engine::Input::ScreenSize().x - 100, 300};
    // Makes sure that the point really is outside. If the panel's layout grows over it, the test
    // stops here instead of blaming the closing logic.
    ASSERT_FALSE(Panel().m_SettingsRect->GetScreenRect().Contains(outside));
    engine::Input::FingerDown(0, outside);
    Step();  // closed before the finger is lifted
    EXPECT_FALSE(Panel().IsShown());
    // Closing by touch must take the panel's action off the stack too. One left behind would
    // swallow the next back press.
    EXPECT_EQ(Mapping().BackActions().Count(), below);
    engine::Input::FingerUp(0);
    Step();
    PressBack();  // the panel's action is gone: the press reaches the dialog
    EXPECT_TRUE(ExitShown());
}

// A closed panel has no action on the stack, so a touch that ran the closing code anyway could
// show up as a changed count.
TEST_F(SettingsTest, ATouchWhileClosedChangesNothing) {
    BootAndSettle();
    int count = Mapping().BackActions().Count();
    Tap({900, 300});
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_EQ(Mapping().BackActions().Count(), count);
}

TEST_F(SettingsTest, TogglesFlipTheirSwitchAndPicture) {
    // Pointers to members let one loop drive all three switches, each bound to the current panel
    // with s.* inside the loop. The readers capture nothing, so they convert to plain function
    // pointers and look up the service of the scene that is alive at the time.
    struct Case {
        const char* name;
        engine::Ref<engine::Button> Settings::*button;
        engine::Ref<engine::Image> Settings::*picture;
        const std::string& key;
        bool (*read)();
    };
    const Case cases[] = {
        {"music", &Settings::m_MusicButton, &Settings::m_MusicBack, AudioSystem::MusicActiveID,
         [] { return AudioSystem::Instance()->MusicActive(); }},
        {"sounds", &Settings::m_SoundsButton, &Settings::m_SoundBack, AudioSystem::SoundsActiveID,
         [] { return AudioSystem::Instance()->SoundsActive(); }},
        {"vibration", &Settings::m_VibroButton, &Settings::m_VibroBack, Vibrator::VibratorActiveID,
         [] { return Vibrator::Instance()->VibratorActive(); }},
    };
    for (const Case& c : cases) {
        // The old scene goes first, then the stored values, and only then is a new scene booted.
        // Each case so starts from the defaults, untouched by the switch flipped before it.
        scene.reset();
        Preferences::DeleteAll();
        BootAndSettle();
        Settings& s = Panel();
        engine::Image& picture = *(s.*c.picture);
        // With one sprite for both states, the picture checks below would pass without proving
        // anything.
        ASSERT_NE(s.m_On, s.m_Off);
        // Nothing is stored at this point, so this also fixes the default: a switch without a
        // value counts as on.
        EXPECT_TRUE(c.read()) << c.name;
        EXPECT_EQ(picture.GetSprite(), s.m_On) << c.name;
        Open();

        (s.*c.button)->Press();
        EXPECT_FALSE(c.read()) << c.name;
        EXPECT_EQ(picture.GetSprite(), s.m_Off) << c.name;
        EXPECT_EQ(Stored(c.key), 0) << c.name;
        EXPECT_TRUE(s.IsShown()) << c.name;  // a toggle leaves the panel open

        (s.*c.button)->Press();
        EXPECT_TRUE(c.read()) << c.name;
        EXPECT_EQ(picture.GetSprite(), s.m_On) << c.name;
        EXPECT_EQ(Stored(c.key), 1) << c.name;
    }
}

TEST_F(SettingsTest, StoredOffShowsTheOffPictureAtStart) {
    // Stored before the boot, because the pictures under test are those set at start. Only the
    // sounds are off, so the other two also show that each picture follows its own key.
    Preferences::SetInt(AudioSystem::SoundsActiveID, 0);
    BootAndSettle();
    EXPECT_EQ(Panel().m_SoundBack->GetSprite(), Panel().m_Off);
    EXPECT_EQ(Panel().m_MusicBack->GetSprite(), Panel().m_On);
    EXPECT_EQ(Panel().m_VibroBack->GetSprite(), Panel().m_On);
}

TEST_F(SettingsTest, TurningVibrationOnPulsesOnceTurningItOffDoesNot) {
    BootAndSettle();
    Open();
    Panel().m_VibroButton->Press();  // off
    // Gives a late pulse time to arrive before the list is checked. The same list is read again at
    // the end, so its single entry belongs to the second press.
    Step(30);
    EXPECT_TRUE(Haptics::Recorded().empty());
    Panel().m_VibroButton->Press();  // on
    Step(30);
    EXPECT_EQ(Haptics::Recorded(), std::vector<HapticImpact>{HapticImpact::Medium});
}

// A separate vibration button on the canvas, as a scene could place one beside the panel.
TEST_F(SettingsTest, VibroButtonAndPanelEachKeepTheirOwnPicture) {
    scene.reset();  // one scene at a time: the old one goes before the new one is made
    scene = std::make_unique<engine::Scene>();
    content::BuildGameScene(*scene);
    engine::SceneObject* canvas = nullptr;
    for (auto& r : scene->Roots())
        if (r->Name() == "Canvas") canvas = r.get();
    ASSERT_NE(canvas, nullptr);
    engine::SceneObject& o = canvas->AddChild("VibroButton");
    o.AddComponent<engine::RectTransform>();
    engine::Image& image = o.AddComponent<engine::Image>();
    engine::Button& button = o.AddComponent<engine::Button>();
    // Two empty sprites are enough, as the checks compare which object is shown and not what is in
    // it.
    auto on = std::make_shared<engine::Sprite>(), off = std::make_shared<engine::Sprite>();
    // Added after the image and the button on the same object, and given its sprites before the
    // scene loads, so that all is in place when it starts.
    auto& vibro = o.AddComponent<VibroButton>();
    vibro.m_On = on;
    vibro.m_Off = off;
    scene->Load();
    Step(30);
    EXPECT_EQ(image.GetSprite(), on);

    button.Press();
    Step(30);
    EXPECT_FALSE(Vibrator::Instance()->VibratorActive());
    EXPECT_EQ(image.GetSprite(), off);
    EXPECT_EQ(Panel().m_VibroBack->GetSprite(), Panel().m_On);  // the panel does not follow

    Open();
    // Both buttons flip one shared switch. It is off by now, so this press turns it on, and the
    // panel shows the on picture it had all along.
    Panel().m_VibroButton->Press();
    EXPECT_TRUE(Vibrator::Instance()->VibratorActive());
    EXPECT_EQ(Panel().m_VibroBack->GetSprite(), Panel().m_On);
    EXPECT_EQ(image.GetSprite(), off);  // nor the button the panel
    Step(30);
    // Two presses but one pulse: turning vibration off on the separate button gave none, turning
    // it on in the panel gave this one.
    EXPECT_EQ(Haptics::Recorded(), std::vector<HapticImpact>{HapticImpact::Medium});
}

}  // namespace
}  // namespace game::test
