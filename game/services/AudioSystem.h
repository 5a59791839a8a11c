#pragma once
// AudioSystem: the scene-wide audio service. It owns the scene's two sources, one for the music
// and one for sound effects, and the user's two switches, kept in the preferences store as 1/0
// under "MusicActive" and "SoundsActive" (a missing key reads as on).
//
// Invariants the rest of the game relies on:
// - Both switches start on, and a setter given the current value does nothing; so a first run
//   (or a stored 1) leaves the sources exactly as the scene configured them and writes no key.
//   Only a stored 0 acts at creation, and it writes its 0 again.
// - Music off disables the music source (which stops it); music on enables it again and plays it
//   from the beginning of its clip.
// - Sounds off sets the effects source's volume to 0 and leaves it enabled; sounds on restores
//   the volume the source was configured with (read once, at creation), not full volume.
// - PlayButtonClick, PlayWin and PlayLose play their clip of m_Storage once over whatever the
//   effects source already plays, at the source's volume and normal pitch, and record the request
//   in the game log (also when the sounds are off: the request was made, it is just silent).
// - The arena's effects (throw, cut, coin, pickup, death) and the shop's roulette do the same,
//   each shot at a pitch of its own: the effects drift a few percent either way at random so a
//   run of cuts does not sound mechanical, the roulette's ticks climb with its steps. The pitch
//   belongs to that one shot (the source's own pitch stays 1), so a throw never bends the cut
//   that is still ringing. The drift comes from the service's own little generator, never from
//   the game's random numbers: adding a sound changes no bot's decision and no roulette.
// - A missing source or clips asset makes the calls that need it do nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "game/core/Singleton.h"
#include "game/services/AudioClipsStorage.h"

namespace game {

class AudioSystem : public Singleton<AudioSystem> {
public:
    static inline const std::string MusicActiveID = "MusicActive";
    static inline const std::string SoundsActiveID = "SoundsActive";

    // Configured in the scene.
    engine::Ref<engine::AudioSource> m_MusicSource;   // its clip, looping and autoplay come from the scene
    engine::Ref<engine::AudioSource> m_SoundsSource;
    std::shared_ptr<const AudioClipsStorage> m_Storage;

    bool MusicActive() const { return m_MusicActive; }
    void MusicActive(bool value);
    bool SoundsActive() const { return m_SoundsActive; }
    void SoundsActive(bool value);

    void PlayButtonClick();
    void PlayWin();
    void PlayLose();

    // How far the arena's effects drift from their clip's pitch, either way.
    static constexpr float PitchSpread = 0.07f;
    // A fighter's throw; a bot's is quieter so the player's own stays on top.
    void PlayThrow(bool byPlayer);
    void PlayCut();
    void PlayCoin();
    void PlayPickup();
    void PlayDeath();
    // One step of the shop's roulette (0 first): a tick a little higher at every step.
    void PlayRouletteStep(int step);
    // The roulette stopped on a new skin.
    void PlayUnlock();

    // The pitch the last request played at (1 for the shell's clips).
    float LastPitch() const { return m_LastPitch; }

protected:
    void OnAwake() override;

private:
    void PlaySound(const engine::AudioClipPtr& clip, float volumeScale, float pitch);
    // Swapping the music track: nothing in the game does it yet, the level keeps one loop.
    void PlayMusic(const engine::AudioClipPtr& clip, bool loop);

    float Drift();

    uint32_t m_PitchState = 0x2545F491u;  // the drift's generator: xorshift, never zero
    float m_LastPitch = 1;
    bool m_MusicActive = true;
    bool m_SoundsActive = true;
    float m_DefaultSoundVolume = 1;
};

}  // namespace game
