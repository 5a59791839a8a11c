/*
 * Connects an SDL output device to the mixer, with one device for the whole process. Open starts
 * the audio subsystem if needed, opens the device and hands the mixer's clock to it; Close undoes
 * this in reverse. g_InitedSubsystem records whether Open started the subsystem, so that one
 * started elsewhere is left running.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
SDL_AudioDeviceID g_Device = 0;
bool g_InitedSubsystem = false;
bool g_Warned = false;

// SDL calls this on its own audio thread with a size in bytes: for stereo float, 4096 bytes are
// 512 frames.
void Callback(void*, Uint8* stream, int bytes) {
    const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::Channels);
    AudioMixer::Instance().Mix(reinterpret_cast<float*>(stream), frames);
}

void WarnOnce(const char* what) {
    if (g_Warned) return;
    g_Warned = true;
    Log::Warning("No audio device (", what, ": ", SDL_GetError(), "); the game runs without sound");
}
}  // namespace

bool AudioDevice::Open() {
    if (g_Device) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            WarnOnce("audio init failed");
            return false;
        }
        g_InitedSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::Channels;
    // About 10 ms a block: short enough that a click answers the tap, long enough not to starve.
    want.samples = 512;
    want.callback = Callback;
    SDL_AudioSpec have{};
    // Passing 0 for allowed changes makes SDL convert to the requested format, so Callback can
    // rely on it.
    g_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_Device) {
        // The warning reads SDL's error text, so it comes before the subsystem is shut down.
        WarnOnce("could not open a device");
        if (g_InitedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_InitedSubsystem = false;
        return false;
    }
    // SDL opens devices paused, so the mixer learns who drives it before the first callback can
    // run.
    AudioMixer::Instance().SetDeviceDriven(true);
    SDL_PauseAudioDevice(g_Device, 0);
    return true;
}

void AudioDevice::Close() {
    if (!g_Device) return;
    SDL_CloseAudioDevice(g_Device);  // waits for a running callback to return
    g_Device = 0;
    // Game time takes over only once no callback can still be mixing.
    AudioMixer::Instance().SetDeviceDriven(false);
    if (g_InitedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_InitedSubsystem = false;
}

bool AudioDevice::IsOpen() { return g_Device != 0; }

void AudioDevice::SetPaused(bool paused) {
    if (g_Device) SDL_PauseAudioDevice(g_Device, paused ? 1 : 0);
}

}  // namespace engine
