#pragma once
// Application: process-wide settings and requests the front end acts on.
#include <string>

#include "engine/core/RunContext.h"

namespace engine {

class Application {
public:
    static int TargetFrameRate() { return Run().Application.TargetFrameRate; }
    static void SetTargetFrameRate(int fps) { Run().Application.TargetFrameRate = fps; }
    static void Quit() { Run().Application.QuitRequested = true; }  // the front end ends the run after this frame
    static bool QuitRequested() { return Run().Application.QuitRequested; }
    static bool IsHeadless() { return Run().Application.Headless; }
    static void SetHeadless(bool h) { Run().Application.Headless = h; }
    static void Reset() { Run().Application.TargetFrameRate = -1; Run().Application.QuitRequested = false; }
};

}  // namespace engine
