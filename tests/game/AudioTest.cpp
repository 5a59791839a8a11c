// The audio service over the real scene: the two switches and the preferences store, what each
// switch does to its source, the game's button asking for its click once per press, the win
// screen asking for the win sound, and each request really playing its clip on the effects
// source. Headless, so the mixer runs on game time and RenderOffline hears what is playing.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/AudioContent.h"
#include "content/sounds/Sounds.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/physics/Collider.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/EnemySpawner.h"
#include "game/fighters/Player.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/saws/SawPool.h"
#include "game/services/AudioSystem.h"
#include "game/slicing/SlicedObject.h"
#include "game/services/ScalableButton.h"
#include "tests/game/WinLoseFixture.h"

namespace game::test {
namespace {

using engine::Preferences;
using engine::SelectionState;

// Reaches the button's state hooks the way the UI layer does, without a finger on the screen.
struct ButtonHooks : ScalableButton {
    static void Transition(ScalableButton& b, SelectionState s) { (b.*(&ButtonHooks::DoStateTransition))(s, true); }
    static void Clear(ScalableButton& b) { (b.*(&ButtonHooks::InstantClearState))(); }
};

class AudioTest : public ScreensTest {
protected:
    // The real scene; `configure` runs after it is built and before its hooks do, as a
    // different scene file would.
    void BootWith(const std::function<void(AudioSystem&)>& configure) {
        scene.reset();  // one scene at a time: the old one goes before the new one is made
        scene = std::make_unique<engine::Scene>();
        content::BuildGameScene(*scene);
        configure(*scene->FindObjectOfType<AudioSystem>());
        scene->Load();
    }
    AudioSystem& Audio() { return *AudioSystem::Instance(); }
    engine::AudioSource& Music() { return *Audio().m_MusicSource; }
    engine::AudioSource& Sounds() { return *Audio().m_SoundsSource; }
    static std::optional<int> Stored(const std::string& key) {
        if (!Preferences::HasKey(key)) return std::nullopt;
        return Preferences::GetInt(key);
    }
    // A plain game button on the canvas, standard transition off.
    ScalableButton& MakeButton() {
        engine::SceneObject* canvas = nullptr;
        for (auto& r : scene->Roots())
            if (r->Name() == "Canvas") canvas = r.get();
        engine::SceneObject& o = canvas->AddChild("TestButton");
        o.AddComponent<engine::RectTransform>();
        auto& b = o.AddComponent<ScalableButton>();
        b.SetTransition(engine::ButtonTransition::None);
        return b;
    }
    // Largest difference between what the mixer plays next and `clip` at `gain` (mono clip, both
    // sides), over the clip's first `frames` frames. Nothing else may be sounding.
    static float DistanceFromClip(const engine::AudioClip& clip, float gain, size_t frames) {
        const std::vector<float> out = engine::AudioMixer::Instance().RenderOffline(
            static_cast<double>(frames) / engine::AudioMixer::SampleRate);
        float worst = 0;
        for (size_t i = 0; i < frames; ++i) {
            const float want = clip.Sample(i, 0) * gain;
            worst = std::max({worst, std::fabs(out[2 * i] - want), std::fabs(out[2 * i + 1] - want)});
        }
        return worst;
    }
};

// Start-up from what the preferences store holds. Only a stored 0 acts; nothing else writes.
TEST_F(AudioTest, StartUpFollowsTheStoredSwitches) {
    struct Case {
        const char* name;
        std::optional<int> music, sounds;  // stored before start-up; nullopt = no key
        bool musicOn, soundsOn;
    };
    const Case table[] = {
        {"first run", std::nullopt, std::nullopt, true, true},
        {"both stored on", 1, 1, true, true},
        {"music stored off", 0, std::nullopt, false, true},
        {"sounds stored off", std::nullopt, 0, true, false},
        {"both stored off", 0, 0, false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Preferences::DeleteAll();
        if (c.music) Preferences::SetInt(AudioSystem::MusicActiveID, *c.music);
        if (c.sounds) Preferences::SetInt(AudioSystem::SoundsActiveID, *c.sounds);
        Boot();
        Step(3);
        EXPECT_EQ(Audio().MusicActive(), c.musicOn);
        EXPECT_EQ(Audio().SoundsActive(), c.soundsOn);
        EXPECT_EQ(Music().Enabled(), c.musicOn);
        EXPECT_EQ(Music().IsPlaying(), c.musicOn) << "the scene's music plays on its own unless stored off";
        EXPECT_TRUE(Music().Loop()) << "the scene's setting, untouched";
        EXPECT_TRUE(Sounds().Enabled()) << "the effects are silenced by volume, never disabled";
        EXPECT_FLOAT_EQ(Sounds().Volume(), c.soundsOn ? content::SoundsVolume : 0.0f);
        EXPECT_EQ(Stored(AudioSystem::MusicActiveID), c.music) << "a stored value stays; a missing key is not written";
        EXPECT_EQ(Stored(AudioSystem::SoundsActiveID), c.sounds);
        scene.reset();
    }
}

TEST_F(AudioTest, SettingTheCurrentValueChangesAndWritesNothing) {
    Boot();
    Step(30);
    const double musicAt = Music().Time();
    ASSERT_GT(musicAt, 0.4);
    Audio().MusicActive(true);
    Audio().SoundsActive(true);
    EXPECT_FALSE(Preferences::HasKey(AudioSystem::MusicActiveID));
    EXPECT_FALSE(Preferences::HasKey(AudioSystem::SoundsActiveID));
    EXPECT_DOUBLE_EQ(Music().Time(), musicAt) << "the music was not restarted";

    Audio().MusicActive(false);
    Preferences::DeleteKey(AudioSystem::MusicActiveID);
    Audio().MusicActive(false);
    EXPECT_FALSE(Preferences::HasKey(AudioSystem::MusicActiveID)) << "off again is no change either";
}

// Music off stops the music by disabling its source; on again plays it from the top.
TEST_F(AudioTest, MusicSwitchStoresAndStopsOrRestartsTheMusicAtOnce) {
    Boot();
    Step(30);
    ASSERT_GT(Music().Time(), 0.4);
    const struct { bool value; int stored; } steps[] = {{false, 0}, {true, 1}, {false, 0}, {true, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.value ? "on" : "off");
        Audio().MusicActive(s.value);
        EXPECT_EQ(Audio().MusicActive(), s.value);
        EXPECT_EQ(Stored(AudioSystem::MusicActiveID), s.stored);
        EXPECT_EQ(Music().Enabled(), s.value);
        EXPECT_EQ(Music().IsPlaying(), s.value) << "at once, before the next frame";
        if (s.value) {
            EXPECT_DOUBLE_EQ(Music().Time(), 0.0) << "from the beginning of the clip";
        }
        Step(20);
        EXPECT_EQ(Music().IsPlaying(), s.value);
    }
    EXPECT_TRUE(Audio().SoundsActive()) << "the other switch is left alone";
    EXPECT_FALSE(Preferences::HasKey(AudioSystem::SoundsActiveID));
}

// Sounds off sets the effects volume to 0 and leaves the source enabled; on restores the volume
// the scene gave the source, here 0.3 rather than the content's own or full volume.
TEST_F(AudioTest, SoundsSwitchStoresAndSilencesTheEffectsByVolume) {
    BootWith([](AudioSystem& a) { a.m_SoundsSource->SetVolume(0.3f); });
    Step();
    Sounds().SetVolume(0.7f);  // later changes are not what the switch restores
    const struct { bool value; int stored; float volume; } steps[] = {{false, 0, 0.0f}, {true, 1, 0.3f}, {false, 0, 0.0f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.value ? "on" : "off");
        Audio().SoundsActive(s.value);
        EXPECT_EQ(Audio().SoundsActive(), s.value);
        EXPECT_EQ(Stored(AudioSystem::SoundsActiveID), s.stored);
        EXPECT_FLOAT_EQ(Sounds().Volume(), s.volume);
        EXPECT_TRUE(Sounds().Enabled());
    }
    // Off, a request still plays (silently): the source takes part, only its volume is 0.
    const int before = Count("PlayButtonClick");
    Audio().PlayButtonClick();
    EXPECT_EQ(Count("PlayButtonClick"), before + 1);
    EXPECT_TRUE(Sounds().IsPlaying());
    EXPECT_TRUE(Music().IsPlaying()) << "the music is not the effects switch's business";
    EXPECT_FALSE(Preferences::HasKey(AudioSystem::MusicActiveID));
}

// Each request plays its own clip once on the effects source, at the source's volume, and only
// there; it ends after the clip's length.
TEST_F(AudioTest, EachRequestPlaysItsClipOnTheEffectsSource) {
    const content::Sounds& clips = content::Sounds::Get();
    struct Case {
        const char* name;
        void (AudioSystem::*request)();
        const engine::AudioClip* clip;
    };
    const Case table[] = {
        {"PlayButtonClick", &AudioSystem::PlayButtonClick, clips.ButtonClick.get()},
        {"PlayWin", &AudioSystem::PlayWin, clips.Win.get()},
        {"PlayLose", &AudioSystem::PlayLose, clips.Lose.get()},
    };
    Boot();
    Step();
    Audio().MusicActive(false);  // so the mixer holds nothing but the effect
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(Sounds().IsPlaying());
        (Audio().*c.request)();
        EXPECT_EQ(Count(c.name), 1);
        EXPECT_TRUE(Sounds().IsPlaying());
        EXPECT_FALSE(Music().IsPlaying());
        EXPECT_FALSE(Sounds().Loop());
        EXPECT_FLOAT_EQ(Sounds().Pitch(), 1.0f);
        EXPECT_LT(DistanceFromClip(*c.clip, content::SoundsVolume, 2048), 1e-4f) << "its own clip, at the source's volume";
        // The render took the first 2048 frames; the rest ends with game time.
        Step(Seconds(static_cast<float>(c.clip->Length())) + 2);
        EXPECT_FALSE(Sounds().IsPlaying()) << "once, not looping";
    }
    EXPECT_GT(DistanceFromClip(*clips.Win, content::SoundsVolume, 2048), 1e-3f) << "the check tells silence from a clip";
}

// The arena's effects: each request is logged, plays its own clip once on the effects source at a
// pitch a little off the clip's own (the shot's, not the source's), and never the same pitch
// twice running; with the sounds off each is still logged but silent.
TEST_F(AudioTest, ArenaEffectsPlayTheirClipsAtAVariedPitchThroughTheSoundsSwitch) {
    const content::Sounds& clips = content::Sounds::Get();
    struct Case {
        const char* name;
        std::function<void(AudioSystem&)> request;
        const engine::AudioClip* clip;
    };
    const Case table[] = {
        {"PlayThrow", [](AudioSystem& a) { a.PlayThrow(true); }, clips.Throw.get()},
        {"PlayCut", [](AudioSystem& a) { a.PlayCut(); }, clips.Cut.get()},
        {"PlayCoin", [](AudioSystem& a) { a.PlayCoin(); }, clips.Coin.get()},
        {"PlayPickup", [](AudioSystem& a) { a.PlayPickup(); }, clips.Pickup.get()},
        {"PlayDeath", [](AudioSystem& a) { a.PlayDeath(); }, clips.Death.get()},
    };
    Boot();
    Step();
    Audio().MusicActive(false);
    Controller().LoseLevel();  // the bots stand still: nothing else plays
    std::vector<float> pitches;
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Step(Seconds(1.5f));
        ASSERT_FALSE(Sounds().IsPlaying());
        const int before = Count(c.name);
        c.request(Audio());
        EXPECT_EQ(Count(c.name), before + 1);
        EXPECT_TRUE(Sounds().IsPlaying());
        EXPECT_FLOAT_EQ(Sounds().Pitch(), 1.0f) << "the source's own pitch is left alone";
        const float pitch = Audio().LastPitch();
        EXPECT_GE(pitch, 1 - AudioSystem::PitchSpread);
        EXPECT_LE(pitch, 1 + AudioSystem::PitchSpread);
        pitches.push_back(pitch);
        // Short, once, and as long as its clip at that pitch.
        EXPECT_LT(c.clip->Length(), 0.5);
        const float length = static_cast<float>(c.clip->Length()) / pitch;
        Step(Seconds(length) - 2);
        EXPECT_TRUE(Sounds().IsPlaying());
        Step(4);
        EXPECT_FALSE(Sounds().IsPlaying());
    }
    for (int i = 0; i < 8; ++i) {
        Audio().PlayCut();
        pitches.push_back(Audio().LastPitch());
    }
    for (size_t i = 1; i < pitches.size(); ++i) EXPECT_NE(pitches[i], pitches[i - 1]) << "repeated cuts vary";

    Step(Seconds(1));
    Audio().SoundsActive(false);
    for (const Case& c : table) c.request(Audio());
    EXPECT_EQ(Count("PlayCut"), 10) << "asked for with the sounds off too";
    engine::AudioMixer::Instance().RenderOffline(0.02);  // the switch's short fade to silence
    const std::vector<float> out = engine::AudioMixer::Instance().RenderOffline(0.1);
    float loudest = 0;
    for (float v : out) loudest = std::max(loudest, std::fabs(v));
    EXPECT_LT(loudest, 1e-4f) << "switched off: silent";
}

// The moments the player hears: the player's pickup and throw, a cut and the death it brings, and
// each coin landing on the counter after a win.
TEST_F(AudioTest, PickupsThrowsCutsDeathsAndCoinsAskForTheirSounds) {
    Boot();
    Step();
    Play();
    Player& player = *Levels().PlayerInstance();
    Saw& saw = *SawPool::Instance()->Pop(player.GetTransform().Position() + glm::vec3(0, 0.6f, 0));
    player.GetSawCollector()->OnTriggerEnter(*saw.m_CollectCollider);
    EXPECT_EQ(Count("PlayPickup"), 1);
    player.GetSawCollector()->FireSaw();
    ASSERT_EQ(Count("PlayThrow"), 1);
    EXPECT_EQ(GameLog::Entries().back().Detail, "Player");
    player.GetSawCollector()->FireSaw();
    EXPECT_EQ(Count("PlayThrow"), 1) << "a throw with nothing loaded is silent";

    std::vector<Enemy*> bots;
    scene->FindObjectsOfType(bots);
    ASSERT_FALSE(bots.empty());
    const int cuts = Count("PlayCut"), deaths = Count("PlayDeath");
    glm::vec3 at = bots[0]->GetTransform().Position() + glm::vec3(0, 0.9f, 0);
    ASSERT_TRUE(bots[0]->Sliced()->Slice(at, {0, 1, 0.1f}));
    EXPECT_EQ(Count("PlayCut"), cuts + 1);
    EXPECT_EQ(Count("PlayDeath"), deaths + 1);

    Controller().WinLevel();
    Step();
    ASSERT_EQ(Count("LevelPassed"), 1);
    ASSERT_TRUE(WinShown());
    EXPECT_EQ(Count("PlayCoin"), 0);
    Win().m_Collect->Press();
    Step(Seconds(2.4f));
    EXPECT_EQ(Count("PlayCoin"), 5) << "one per coin landing";
}

// The button's states in the order the UI layer sends them, with the requests counted so far.
TEST_F(AudioTest, AButtonRequestsOneClickPerPress) {
    enum Act { Pressed, Normal, Disabled, Clear, Deactivate, Activate };
    struct Case {
        Act act;
        int clicks;   // requests made so far
        float scale;  // afterwards
    };
    const Case table[] = {
        {Pressed, 1, ScalableButton::PressedScale},
        {Pressed, 1, ScalableButton::PressedScale},  // held: heard again, no second click
        {Pressed, 1, ScalableButton::PressedScale},
        {Normal, 1, 1.0f},
        {Pressed, 2, ScalableButton::PressedScale},  // a new press clicks again
        {Disabled, 2, 1.0f},
        {Pressed, 3, ScalableButton::PressedScale},
        {Clear, 3, 1.0f},                            // a reset ends the press too
        {Pressed, 4, ScalableButton::PressedScale},
        {Normal, 4, 1.0f},
        {Deactivate, 4, 1.0f},
        {Pressed, 4, 1.0f},                          // inactive: neither scales nor clicks
        {Activate, 4, 1.0f},
        {Pressed, 5, ScalableButton::PressedScale},
    };
    Boot();
    Step();
    ScalableButton& b = MakeButton();
    const int before = Count("PlayButtonClick");
    int row = 0;
    for (const Case& c : table) {
        SCOPED_TRACE("row " + std::to_string(row++));
        switch (c.act) {
            case Pressed: ButtonHooks::Transition(b, SelectionState::Pressed); break;
            case Normal: ButtonHooks::Transition(b, SelectionState::Normal); break;
            case Disabled: ButtonHooks::Transition(b, SelectionState::Disabled); break;
            case Clear: ButtonHooks::Clear(b); break;
            case Deactivate: b.GetSceneObject().SetActive(false); break;
            case Activate: b.GetSceneObject().SetActive(true); break;
        }
        EXPECT_EQ(Count("PlayButtonClick") - before, c.clicks);
        EXPECT_FLOAT_EQ(b.GetTransform().LocalScale().x, c.scale);
    }
}

// A real finger on the win screen's collect button: one click for the whole hold, heard on the
// effects source; the screen itself asked for the win sound when it opened.
TEST_F(AudioTest, TheWinScreenAndAHeldButtonRequestTheirSounds) {
    // Only the shell's clips: the bots, still alive at this forced win, throw and cut with
    // sounds of their own that would share the effects source.
    const content::Sounds& clips = content::Sounds::Get();
    BootWith([&](AudioSystem& a) {
        a.m_Storage = std::make_shared<const AudioClipsStorage>(clips.ButtonClick, clips.Win, clips.Lose);
    });
    Step();
    Audio().MusicActive(false);
    EXPECT_EQ(Count("PlayWin"), 0);
    PlayAndWin();
    ASSERT_TRUE(WinShown());
    EXPECT_EQ(Count("PlayWin"), 1);
    EXPECT_TRUE(Sounds().IsPlaying());
    EXPECT_LT(DistanceFromClip(*content::Sounds::Get().Win, content::SoundsVolume, 2048), 1e-4f);
    Step(Seconds(1.3f));
    ASSERT_FALSE(Sounds().IsPlaying());

    auto* button = dynamic_cast<ScalableButton*>(Win().m_Collect.Get());
    ASSERT_NE(button, nullptr);
    engine::Input::FingerDown(0, ScreenCenter(*button->GetComponent<engine::RectTransform>()));
    Step();
    EXPECT_EQ(Count("PlayButtonClick"), 1);
    EXPECT_TRUE(Sounds().IsPlaying());
    Step(5);
    EXPECT_EQ(Count("PlayButtonClick"), 1) << "held";
    engine::Input::FingerUp(0);
    Step();
    EXPECT_EQ(Count("PlayButtonClick"), 1) << "the release and the click ask for nothing";
    EXPECT_EQ(Count("PlayWin"), 1);
}

// Any part of the service's configuration may be missing; everything else still works.
TEST_F(AudioTest, NothingFailsWhenASourceOrTheClipsAreMissing) {
    struct Case {
        const char* name;
        bool music, sounds, storage;  // present
    };
    const Case table[] = {
        {"no music source", false, true, true},
        {"no effects source", true, false, true},
        {"no clips", true, true, false},
        {"nothing", false, false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Preferences::DeleteAll();
        Preferences::SetInt(AudioSystem::MusicActiveID, 0);  // both setters act at start-up
        Preferences::SetInt(AudioSystem::SoundsActiveID, 0);
        engine::AudioSource* music = nullptr;
        engine::AudioSource* sounds = nullptr;
        BootWith([&](AudioSystem& a) {
            music = a.m_MusicSource.Get();
            sounds = a.m_SoundsSource.Get();
            if (!c.music) a.m_MusicSource = nullptr;
            if (!c.sounds) a.m_SoundsSource = nullptr;
            if (!c.storage) a.m_Storage = nullptr;
        });
        Step();
        EXPECT_FALSE(Audio().MusicActive());
        EXPECT_FALSE(Audio().SoundsActive());
        Audio().MusicActive(true);
        Audio().SoundsActive(true);
        EXPECT_EQ(Stored(AudioSystem::MusicActiveID), 1) << "the switch works without its source";
        EXPECT_EQ(Stored(AudioSystem::SoundsActiveID), 1);
        if (c.music) {
            EXPECT_TRUE(music->IsPlaying());
        }
        Audio().PlayButtonClick();
        Audio().PlayWin();
        Audio().PlayLose();
        EXPECT_EQ(Count("PlayWin"), 1) << "still asked for";
        EXPECT_EQ(sounds->IsPlaying(), c.sounds && c.storage) << "a source the service does not hold stays quiet";
        if (c.sounds) {
            EXPECT_FLOAT_EQ(sounds->Volume(), content::SoundsVolume);
        }
        GameLog::Clear();
        scene.reset();
    }
}

TEST_F(AudioTest, ButtonsAndTheWinScreenWorkWithoutTheAudioService) {
    Boot();
    Step();
    engine::Destroy(Audio().GetSceneObject());
    Step();
    ASSERT_EQ(AudioSystem::Instance(), nullptr);
    ScalableButton& b = MakeButton();
    ButtonHooks::Transition(b, SelectionState::Pressed);
    EXPECT_FLOAT_EQ(b.GetTransform().LocalScale().x, ScalableButton::PressedScale);
    PlayAndWin();
    EXPECT_TRUE(WinShown());
    EXPECT_EQ(Count("PlayWin") + Count("PlayButtonClick"), 0);
}

}  // namespace
}  // namespace game::test
