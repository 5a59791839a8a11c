#pragma once
// The scene's audio: a "Music" object whose source loops the game's music from the moment it
// enters the scene, a "Sounds" object whose source plays the effects, and the audio service
// with the clips asset (click, win, lose). Registers the "audio" dump section:
// {"music": switch, "sounds": switch, "musicPlaying": music source sounding,
//  "soundsVolume": effects source volume}.
namespace engine { class Scene; }

namespace content {

// The mix: the music sits under the effects.
inline constexpr float MusicVolume = 0.45f;
inline constexpr float SoundsVolume = 0.9f;

void BuildAudioContent(engine::Scene& scene);

}  // namespace content
