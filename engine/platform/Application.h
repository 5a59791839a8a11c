#pragma once
// Application: process-wide settings and requests the front end acts on.
#include <string>

namespace engine {

class Application {
public:
    static int TargetFrameRate() { return s_TargetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_TargetFrameRate = fps; }
    static void Quit() { s_QuitRequested = true; }  // the front end ends the run after this frame
    static bool QuitRequested() { return s_QuitRequested; }
    static bool IsHeadless() { return s_Headless; }
    static void SetHeadless(bool h) { s_Headless = h; }
    static void Reset() { s_TargetFrameRate = -1; s_QuitRequested = false; }

private:
    static inline int s_TargetFrameRate = -1;  // -1: the platform default
    static inline bool s_QuitRequested = false;
    static inline bool s_Headless = true;
};

}  // namespace engine
