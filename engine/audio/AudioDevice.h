#pragma once
// AudioDevice: the sound card, opened by the windowed front end only. Headless runs never call
// Open, so tests and scripted runs never touch a device and the mixer follows game time.
//
// Open asks for 48 kHz stereo float and lets the device layer convert to whatever the card
// wants, so the mixer always sees its own format. While open, the device's callback drives the
// mixer (its clock replaces game time). When no device can be opened (no sound card, an audio
// driver of "none"), Open logs one warning for the run and returns false; the game carries on
// silently, with the mixer still advancing by game time.
namespace engine {

class AudioDevice {
public:
    static bool Open();
    static void Close();
    static bool IsOpen();
    // Holds the device while the application is paused; the sounds resume where they were.
    static void SetPaused(bool paused);
};

}  // namespace engine
