/*
 * Puts each engine part back to its starting state by calling them one after another, leaving a
 * 1080 by 1920 screen and headless mode on.
 */
#include "engine/platform/RunState.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Social.h"

namespace engine {

void RunState::Reset() {
    Time::Reset();
    Input::Reset();
    Input::SetScreenSize({1080, 1920});
    Random::Seed(Random::DefaultSeed);
    Log::Captured().clear();
    Log::ResetOnce();
    Log::SetQuiet(false);
    Application::Reset();
    Application::SetHeadless(true);
    Files::SetDataDirectory("");
    // Only marks the preferences as not loaded; the file is read on next use, from whatever data
    // directory is set by then.
    Preferences::Reload();
    Haptics::Reset();
    Analytics::Reset();  // writes what is queued (each line knows its file) and stops the writer
    Social::Reset();
}

}  // namespace engine
