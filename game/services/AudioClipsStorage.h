#pragma once
// AudioClipsStorage: the game's sound-effect clips as one stored asset (not a scene component).
// The scene's audio service holds it by shared pointer, so copies of the service share it. A
// clip left empty plays nothing; the asset is immutable once made.
#include "engine/audio/AudioClip.h"

namespace game {

class AudioClipsStorage {
public:
    AudioClipsStorage() = default;
    AudioClipsStorage(engine::AudioClipPtr buttonClick, engine::AudioClipPtr win, engine::AudioClipPtr lose);

    const engine::AudioClipPtr& ButtonClick() const { return m_ButtonClick; }
    const engine::AudioClipPtr& Win() const { return m_Win; }
    const engine::AudioClipPtr& Lose() const { return m_Lose; }

private:
    engine::AudioClipPtr m_ButtonClick;
    engine::AudioClipPtr m_Win;
    engine::AudioClipPtr m_Lose;
};

}  // namespace game
