#pragma once
// AudioClipsStorage: the game's sound-effect clips as one stored asset (not a scene component).
// The scene's audio service holds it by shared pointer, so copies of the service share it. A
// clip left empty plays nothing; the asset is immutable once made.
//
// Besides the three shell clips (click, win, lose) it carries the arena's effects: the throw,
// the cut, the coin landing on a counter, the pickup of a saw and a fighter's death.
#include "engine/audio/AudioClip.h"

namespace game {

class AudioClipsStorage {
public:
    struct Effects {
        engine::AudioClipPtr Throw;
        engine::AudioClipPtr Cut;
        engine::AudioClipPtr Coin;
        engine::AudioClipPtr Pickup;
        engine::AudioClipPtr Death;
    };

    AudioClipsStorage() = default;
    AudioClipsStorage(engine::AudioClipPtr buttonClick, engine::AudioClipPtr win, engine::AudioClipPtr lose,
                      Effects effects = {});

    const engine::AudioClipPtr& ButtonClick() const { return m_ButtonClick; }
    const engine::AudioClipPtr& Win() const { return m_Win; }
    const engine::AudioClipPtr& Lose() const { return m_Lose; }
    const engine::AudioClipPtr& Throw() const { return m_Effects.Throw; }
    const engine::AudioClipPtr& Cut() const { return m_Effects.Cut; }
    const engine::AudioClipPtr& Coin() const { return m_Effects.Coin; }
    const engine::AudioClipPtr& Pickup() const { return m_Effects.Pickup; }
    const engine::AudioClipPtr& Death() const { return m_Effects.Death; }

private:
    engine::AudioClipPtr m_ButtonClick;
    engine::AudioClipPtr m_Win;
    engine::AudioClipPtr m_Lose;
    Effects m_Effects;
};

}  // namespace game
