/*
 * Builds a music source, an effects source and the audio service under one root object, then
 * registers a callback that reports their state. The sources are made before the service because
 * it is handed pointers to them, and the callback reaches both through the service.
 */
#include "content/AudioContent.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "content/sounds/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/AudioClipsStorage.h"
#include "game/services/AudioSystem.h"

namespace content {

using namespace engine;

void BuildAudioContent(Scene& scene) {
    const Sounds& sounds = Sounds::Get();
    SceneObject& root = scene.CreateObject("Audio");

    auto& music = root.AddChild("Music").AddComponent<AudioSource>();
    music.SetClip(sounds.Music);
    music.SetLoop(true);
    music.SetPlayOnAwake(true);
    music.SetVolume(MusicVolume);

    // Effects are one-shots asked for by the game; nothing plays when the scene starts.
    auto& effects = root.AddChild("Sounds").AddComponent<AudioSource>();
    effects.SetPlayOnAwake(false);
    effects.SetVolume(SoundsVolume);

    auto& audio = root.AddChild("AudioSystem").AddComponent<game::AudioSystem>();
    audio.m_MusicSource = &music;
    audio.m_SoundsSource = &effects;
    // Clips are matched by position, not by name, so their order here decides which sound each
    // event gets.
    audio.m_Storage = std::make_shared<const game::AudioClipsStorage>(
        sounds.ButtonClick, sounds.Win, sounds.Lose,
        game::AudioClipsStorage::Effects{sounds.Throw, sounds.Cut, sounds.Coin, sounds.Pickup, sounds.Death});

    // Captured by value, since this local ends with the function; when it tests false, the section
    // is an empty object.
    Ref<game::AudioSystem> service(&audio);
    game::StateDump::Register("audio", [service] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        if (!service) return j;
        j["music"] = service->MusicActive();
        j["sounds"] = service->SoundsActive();
        // An unset source reports false here and a volume of 0 below.
        j["musicPlaying"] = service->m_MusicSource && service->m_MusicSource->IsPlaying();
        j["soundsVolume"] = service->m_SoundsSource ? service->m_SoundsSource->Volume() : 0.0f;
        return j;
    });
}

}  // namespace content
