/*
 * Exercises the engine's process-wide services, such as preferences, files and live or scripted
 * input, and the call that puts their state back. Because that state is shared by the tests of one
 * program, changes to the data directory, the environment and the change listener are undone
 * before a test ends. Files go in temporary folders named after the process id, so that parallel
 * runs do not collide. The last test dirties many services at once and checks that a single reset
 * restores them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/systems/DefaultSystems.h"

using namespace engine;

namespace {

TEST(Preferences, StoreReadsDefaultsPersistsAndDeletes) {
    auto dir = std::filesystem::temp_directory_path() / ("buzzcut-prefs-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, which could otherwise
    // hold the key that should be missing.
    std::filesystem::remove_all(dir);
    Files::SetDataDirectory(dir.string());
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("MusicActive", 1), 1) << "a missing key reads as the caller's default";
    Preferences::SetInt("MusicActive", 0);
    Preferences::SetInt("03_levelStart", 1);
    EXPECT_FALSE(std::filesystem::exists(Preferences::FilePath())) << "nothing is written before a flush";
    ASSERT_TRUE(Preferences::Save());
    // Drops the values held in memory, so that the 0 read next must come from the file; the
    // caller's default is 1.
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("MusicActive", 1), 0);
    Preferences::DeleteAll();
    Preferences::Save();
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("03_levelStart"));
    // A damaged file falls back to defaults instead of stopping the game.
    Files::WriteAtomic(Preferences::FilePath(), "{not json");
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("MusicActive", 1), 1);
    std::filesystem::remove_all(dir);
    Files::SetDataDirectory("");
}

TEST(Files, DataDirectoryFollowsXdgThenHomeThenTheUserDatabase) {
    // The optional tells a variable that was not set from one that was, so the end of the test can
    // unset it again.
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* n : {"XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(n);
        saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // Copied into a string at once, as getpwuid returns storage that later calls may overwrite.
    const std::string fromDatabase = std::string(pw->pw_dir) + "/.local/share/buzzcut";
    // Without a name from the front end there is no folder to guess: nothing, which every
    // directory check refuses, rather than the data home itself.
    setenv("HOME", "/h", 1);
    EXPECT_EQ(Files::DataDirectory(), "");
    std::string why;
    EXPECT_FALSE(Files::CheckDirectoryUsable(Files::DataDirectory(), &why));
    Files::SetApplicationName("buzzcut");
    // A null pointer stands for an unset variable. XDG_DATA_HOME decides when it holds a path,
    // then HOME, then the home folder in the user database.
    struct Case { const char* xdg; const char* home; std::string expect; };
    for (const Case& c : {Case{"/x/data", "/h", "/x/data/buzzcut"}, Case{"", "/h", "/h/.local/share/buzzcut"},
                          Case{nullptr, "/h", "/h/.local/share/buzzcut"}, Case{nullptr, nullptr, fromDatabase},
                          Case{nullptr, "", fromDatabase}}) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(Files::DataDirectory(), c.expect) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    Files::SetDataDirectory("/given");
    EXPECT_EQ(Files::DataDirectory(), "/given") << "--data-dir wins";
    Files::SetDataDirectory("");
    Files::SetApplicationName("");
    for (const Saved& s : saved) s.value ? setenv(s.name.c_str(), s.value->c_str(), 1) : unsetenv(s.name.c_str());
}

TEST(Files, DataDirectoryMustBeWritable) {
    std::string why;
    // On Linux no folder can be created under /proc, even by root, so the failure does not depend
    // on who runs the test.
    EXPECT_FALSE(Files::EnsureWritableDirectory("/proc/buzzcut-nope", &why));
    EXPECT_FALSE(why.empty());
}

// The browser copies its in-memory files to lasting storage when told something changed, so
// the listener must hear of every change that reached the disk and of nothing else.
int g_Changes = 0;
TEST(Files, ChangeListenerHearsEveryWriteAndRemovalThatHappened) {
    auto dir = std::filesystem::temp_directory_path() / ("buzzcut-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    g_Changes = 0;
    Files::SetChangeListener([] { ++g_Changes; });
    const std::string file = (dir / "save.dat").string();
    ASSERT_TRUE(Files::WriteAtomic(file, "one"));
    // Replacing an existing file counts as a change just as creating one does.
    ASSERT_TRUE(Files::WriteAtomic(file, "two"));
    EXPECT_EQ(g_Changes, 2);
    EXPECT_FALSE(Files::WriteAtomic("/proc/buzzcut-nope/save.dat", "x"));
    EXPECT_EQ(g_Changes, 2) << "a failed write changed nothing";
    EXPECT_TRUE(Files::Remove(file));
    EXPECT_EQ(g_Changes, 3);
    EXPECT_FALSE(Files::Remove(file));
    EXPECT_EQ(g_Changes, 3) << "removing a missing file changed nothing";
    Files::SetChangeListener(nullptr);
    ASSERT_TRUE(Files::WriteAtomic(file, "three"));
    EXPECT_EQ(g_Changes, 3);
    std::filesystem::remove_all(dir);
}

TEST(InputScript, ParsesEventsInFrameOrder) {
    std::string err;
    // Ten lines hold seven events, as the comment, the empty line and the blank one are skipped.
    // The two events of frame 3 stand on either side of frame 4's and must still come back
    // together.
    auto s = InputScript::Parse("# a tap\n\n3 down 10 20\n4 up\n3 move 11 21\n  \n9 back\n10 pause\n11 resume\n12 quit\n", err);
    ASSERT_TRUE(s) << err;
    auto at3 = s->EventsAt(3);
    ASSERT_EQ(at3.size(), 2u);
    EXPECT_EQ(at3[0].Type, ScriptEvent::Kind::Down);
    EXPECT_EQ(at3[1].Position, glm::vec2(11, 21)) << "file order within a frame";
    EXPECT_EQ(s->Events().size(), 7u);
    EXPECT_TRUE(s->EventsAt(5).empty());
}

TEST(InputScript, BadLinesAreNamedWithTheirNumber) {
    struct Case { const char* text; const char* expect; };
    for (const Case& c : {Case{"1 down 5\n", "line 1: expected X and Y"}, Case{"0 up\nx up\n", "line 2: frame must be"},
                          Case{"\n\n2 jump\n", "line 3: unknown event 'jump'"}, Case{"1 up now\n", "line 1: unexpected 'now'"},
                          Case{"-1 up\n", "line 1: frame must be"}, Case{"4\n", "line 1: missing event"},
                          Case{"screen 00x00\n", "line 1: screen must be"}, Case{"0 up\n5 screen 1080x0\n", "line 2: screen must be"},
                          Case{"screen 20000x10\n", "line 1: screen must be"}}) {
        std::string err;
        EXPECT_FALSE(InputScript::Parse(c.text, err)) << c.text;
        // Searching backwards from position 0 can only match at the start, so the message must
        // begin with the expected text.
        EXPECT_EQ(err.rfind(c.expect, 0), 0u) << err;
    }
}

TEST(Input, TouchPhasesAcrossFrames) {
    Input::Reset();
    Input::FingerDown(0, {1, 1});
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Began);
    Input::EndFrame();
    // Began lasts for one frame; a finger that has not moved since is Stationary.
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Stationary);
    Input::FingerMove(0, {4, 5});
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Moved);
    // The finger went from (1, 1) to (4, 5), a difference of (3, 4).
    EXPECT_EQ(Input::GetTouch(0).DeltaPosition, glm::vec2(3, 4));
    Input::EndFrame();
    Input::FingerUp(0);
    EXPECT_EQ(Input::TouchCount(), 1) << "a lifted finger still counts in the frame it was lifted";
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Ended);
    Input::PressBack();
    EXPECT_TRUE(Input::BackPressed());
    // The lifted finger and the back press go with the end of the frame, so code running within it
    // can still see both.
    Input::EndFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::BackPressed());
}

}  // namespace

namespace {

// One call puts every piece of per-run state back as a fresh program has it.
TEST(RunState, OneResetRestoresAFreshRun) {
    // Takes the first number the default seed gives, to compare with the first draw after the
    // reset.
    const uint64_t freshFirst = [] {
        Random::Seed(Random::DefaultSeed);
        return Random::Bits();
    }();
    auto dir = std::filesystem::temp_directory_path() / ("buzzcut-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A run that has been played: everything dirty.
    Files::SetDataDirectory(dir.string());
    Preferences::SetInt("MusicActive", 0);
    // The values set here differ from the fresh ones checked below, 300 by 400 against 1080 by
    // 1920 for instance, or those checks would pass without a reset.
    Input::SetScreenSize({300, 400});
    Input::FingerDown(0, {10, 10});
    Input::PressBack();
    (void)Random::Bits();
    Log::SetQuiet(true);
    Log::Warning("noise");
    // Uses up the key, so that the same message below only gets through if the reset forgot it.
    Log::ErrorOnce("key", "said once a run");
    Application::Quit();
    Application::SetHeadless(false);
    Haptics::SetActive(false);
    Haptics::Impact(HapticImpact::Heavy);

    engine::ResetEngineRun();
    EXPECT_NE(Files::DataDirectory(), dir.string());
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::BackPressed());
    EXPECT_EQ(Input::ScreenSize(), glm::vec2(1080, 1920));
    EXPECT_EQ(Random::Bits(), freshFirst);
    EXPECT_TRUE(Log::Captured().empty());
    Log::SetQuiet(true);
    Log::ErrorOnce("key", "said once a run");
    EXPECT_EQ(Log::Captured().size(), 1u) << "a once-a-run message is said again in a new run";
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_TRUE(Application::IsHeadless());
    EXPECT_TRUE(Haptics::Active());
    EXPECT_TRUE(Haptics::Recorded().empty());
    // A fresh run stands at -1, not 0, before its first frame.
    EXPECT_EQ(Time::FrameCount(), -1);
    std::filesystem::remove_all(dir);
}

}  // namespace
