// AudioSource in the scene: which lifecycle changes start and stop it, the headless clock, and
// the ways the game switches music and sounds.
#include <gmock/gmock.h>

#include "tests/audio/Fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

TEST_F(AudioTest, OneShotEndsAfterItsLengthWithGameTime) {
    auto& s = AddSource("s", nullptr);
    scene->Load();
    s.PlayOneShot(ConstantClip(0.5f, 0.25));
    EXPECT_TRUE(s.IsPlaying());
    Step(14);  // 0.233 s
    EXPECT_TRUE(s.IsPlaying());
    Step(2);   // 0.267 s
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 0u);
}

TEST_F(AudioTest, PitchShortensAOneShotInGameTime) {
    auto& s = AddSource("s", nullptr);
    scene->Load();
    s.PlayOneShot(ConstantClip(0.5f, 0.4));
    s.SetPitch(2);  // set after the one-shot, as the game's sound helper does; it still applies
    Step(11);       // 0.183 s of game time, 0.367 s of clip
    EXPECT_TRUE(s.IsPlaying());
    Step(2);        // 0.433 s of clip
    EXPECT_FALSE(s.IsPlaying());
}

// A shot's own pitch bends that shot alone; the source's pitch still applies on top of it.
TEST_F(AudioTest, AOneShotsOwnPitchBendsOnlyThatShot) {
    auto& bent = AddSource("bent", nullptr);
    auto& plain = AddSource("plain", nullptr);
    scene->Load();
    auto clip = ConstantClip(0.5f, 0.4);
    plain.PlayOneShot(clip);
    plain.PlayOneShot(clip, 1, 2);  // ends after 0.2 s; the first shot keeps its 0.4 s
    bent.SetPitch(2);
    bent.PlayOneShot(clip, 1, 1.25f);  // 2.5 times as fast: 0.16 s
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 3u);
    Step(9);  // 0.15 s
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 3u);
    Step(2);  // 0.183 s
    EXPECT_FALSE(bent.IsPlaying());
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 2u);
    Step(2);  // 0.217 s
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 1u) << "the bent shot of the plain source ended";
    EXPECT_TRUE(plain.IsPlaying());
    Step(12);  // 0.417 s
    EXPECT_FALSE(plain.IsPlaying());
}

TEST_F(AudioTest, LoopKeepsPlayingWithGameTime) {
    auto& s = AddSource("s", ConstantClip(0.5f, 0.1));
    s.SetLoop(true);
    scene->Load();
    s.Play();
    Step(20);  // 0.333 s: three times round and a third
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.Time(), 1.0 / 30, 1e-4);
}

TEST_F(AudioTest, PlayRestartsFromTheBeginning) {
    auto& s = AddSource("s", ConstantClip(0.5f, 1.0));
    scene->Load();
    s.Play();
    Step(30);
    EXPECT_NEAR(s.Time(), 0.5, 1e-4);
    s.Play();
    EXPECT_EQ(s.Time(), 0.0);
}

TEST_F(AudioTest, PauseHoldsThePositionAndUnPauseCarriesOn) {
    auto& s = AddSource("s", ConstantClip(0.5f, 1.0));
    scene->Load();
    s.Play();
    Step(6);
    s.Pause();
    EXPECT_FALSE(s.IsPlaying());
    Step(30);
    EXPECT_NEAR(s.Time(), 0.1, 1e-4);
    EXPECT_EQ(Peak(Render(0.01)), 0.0f);
    s.UnPause();
    EXPECT_TRUE(s.IsPlaying());
    Step(6);
    EXPECT_NEAR(s.Time(), 0.2, 1e-4);  // nothing moved while paused, the render included
}

// The ways a playing source leaves the mix, and whether it comes back on its own.
enum class Change { DisableComponent, DeactivateObject, DeactivateParent, DestroyObject, DestroyComponent, Stop };
struct StopCase {
    const char* Name;
    Change How;
};
class SourceStops : public AudioTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SourceStops, SilencesAndFreesTheSource) {
    auto& parent = scene->CreateObject("parent");
    auto& o = parent.AddChild("o");
    auto& s = o.AddComponent<AudioSource>();
    s.SetClip(ConstantClip(0.5f, 1.0));
    s.SetLoop(true);
    s.SetPlayOnAwake(true);
    auto& other = AddSource("other", nullptr);
    scene->Load();
    other.PlayOneShot(ConstantClip(0.1f, 1.0));
    Ref<AudioSource> ref(&s);
    ASSERT_TRUE(s.IsPlaying());
    switch (GetParam().How) {
    case Change::DisableComponent: s.SetEnabled(false); break;
    case Change::DeactivateObject: o.SetActive(false); break;
    case Change::DeactivateParent: parent.SetActive(false); break;
    case Change::DestroyObject: Destroy(o); break;
    case Change::DestroyComponent: Destroy(s); break;
    case Change::Stop: s.Stop(); break;
    }
    Step(1);
    if (ref) {
        EXPECT_FALSE(ref->IsPlaying());
    }
    auto out = Render(0.05);
    EXPECT_NEAR(Left(out, 300), 0.1f, 1e-6);  // only the other source is left
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Changes, SourceStops, ::testing::Values(
    StopCase{"DisableComponent", Change::DisableComponent}, StopCase{"DeactivateObject", Change::DeactivateObject},
    StopCase{"DeactivateParent", Change::DeactivateParent}, StopCase{"DestroyObject", Change::DestroyObject},
    StopCase{"DestroyComponent", Change::DestroyComponent}, StopCase{"Stop", Change::Stop}),
    [](const auto& info) { return std::string(info.param.Name); });

// PlayOnAwake plays whenever the source starts taking part; without it nothing plays by itself.
TEST_F(AudioTest, PlayOnAwakeFollowsActivationAndEnabling) {
    auto& music = AddSource("music", ConstantClip(0.5f, 2.0), 1, true);
    auto& quiet = AddSource("quiet", ConstantClip(0.5f, 2.0), 1, false);
    auto& later = AddSource("later", ConstantClip(0.5f, 2.0), 1, true);
    later.GetSceneObject().SetActive(false);
    scene->Load();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(quiet.IsPlaying());
    EXPECT_FALSE(later.IsPlaying());  // its creation waits for its first activation

    later.GetSceneObject().SetActive(true);
    EXPECT_TRUE(later.IsPlaying());

    Step(30);
    music.SetEnabled(false);
    Step(3);
    EXPECT_FALSE(music.IsPlaying());
    music.SetEnabled(true);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.Time(), 0.0);  // from the top, not where it was stopped

    quiet.SetEnabled(false);
    quiet.SetEnabled(true);
    EXPECT_FALSE(quiet.IsPlaying());
}

TEST_F(AudioTest, DisabledSourceCannotBePlayed) {
    auto& s = AddSource("s", ConstantClip(0.5f, 1.0));
    s.SetEnabled(false);
    auto& inactive = AddSource("inactive", ConstantClip(0.5f, 1.0));
    inactive.GetSceneObject().SetActive(false);
    auto& early = AddSource("early", ConstantClip(0.5f, 1.0));
    early.Play();  // objects made before the scene loads are silent
    EXPECT_FALSE(early.IsPlaying());
    scene->Load();
    s.Play();
    s.PlayOneShot(ConstantClip(0.5f, 1.0));
    inactive.Play();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FALSE(inactive.IsPlaying());
    EXPECT_EQ(Peak(Render(0.05)), 0.0f);
}

TEST_F(AudioTest, SourceOnATemplateStaysSilentAndEachCopyPlaysAlone) {
    auto& tmpl = scene->CreateTemplate("fx");
    auto& t = tmpl.AddComponent<AudioSource>();
    t.SetClip(ConstantClip(0.25f, 1.0));
    t.SetVolume(0.5f);
    scene->Load();
    t.Play();
    EXPECT_FALSE(t.IsPlaying());

    auto& a = Instantiate(t, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    auto& b = Instantiate(t, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(a.IsPlaying());  // PlayOnAwake is on by default
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_EQ(a.Volume(), 0.5f);
    a.Stop();
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_NEAR(Left(Render(0.01), 100), 0.125f, 1e-6);
}

TEST_F(AudioTest, CopyOfAPlayingSourceHasItsOwnPlayback) {
    auto& original = AddSource("original", ConstantClip(0.5f, 1.0));
    original.SetLoop(true);
    scene->Load();
    original.Play();
    auto& copy = Instantiate(original, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(copy.Loop());
    EXPECT_FALSE(copy.IsPlaying());  // settings are copied, the sound is not
    Destroy(copy.GetSceneObject());
    Step(1);
    EXPECT_TRUE(original.IsPlaying());
}

// The music switch: the source is disabled, later enabled and played again from the start.
TEST_F(AudioTest, MusicSwitchOffAndOnRestartsTheLoop) {
    auto& music = AddSource("music", ConstantClip(0.5f, 4.0), 0.6f, true);
    music.SetLoop(true);
    scene->Load();
    Step(60);
    music.SetEnabled(false);
    EXPECT_EQ(Peak(Render(0.05)), 0.0f);
    music.SetEnabled(true);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.Time(), 0.0);
    EXPECT_NEAR(Left(Render(0.01), 100), 0.3f, 1e-6);
}

// The sounds switch: volume 0 silences a one-shot in flight, restoring the volume brings it back.
TEST_F(AudioTest, SoundsSwitchMutesByVolumeAndKeepsTheSourcePlaying) {
    auto& sounds = AddSource("sounds", nullptr, 0.8f);
    scene->Load();
    sounds.PlayOneShot(ConstantClip(0.5f, 1.0), 1.0f);
    sounds.SetVolume(0);
    auto off = Render(0.05);
    EXPECT_EQ(Left(off, 2 * AudioMixer::RampFrames), 0.0f);
    EXPECT_TRUE(sounds.IsPlaying());
    sounds.SetVolume(0.8f);
    auto on = Render(0.05);
    EXPECT_NEAR(Left(on, 2 * AudioMixer::RampFrames), 0.4f, 1e-6);
    // A one-shot asked for while muted plays silently and still ends on time.
    sounds.SetVolume(0);
    sounds.PlayOneShot(ConstantClip(0.5f, 0.1));
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 2u);
    Step(7);
    EXPECT_EQ(AudioMixer::Instance().PlayingVoices(), 1u);
}

TEST_F(AudioTest, ClockComesBackWithANewSourceAfterTheLastWent) {
    auto& s = AddSource("s", ConstantClip(0.5f, 1.0));
    scene->Load();
    s.Play();
    Destroy(s.GetSceneObject());
    Step(1);
    // A new source after the last one went picks the clock up again.
    auto& again = AddSource("again", nullptr);
    again.PlayOneShot(ConstantClip(0.5f, 0.05));
    Step(4);
    EXPECT_FALSE(again.IsPlaying());
}

}  // namespace
