// Files and preferences a player can trust: data-directory checks that end in a message (never
// an exception), writes that no second writer can turn into an empty file, stale temporary files,
// and a preferences file handled as carefully as the save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "tests/support/DataDirectoryFixture.h"
#include "tests/support/HostileFiles.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FilesTest : public DataDirectoryTest {
protected:
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> t;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".tmp") != std::string::npos) t.push_back(e.path().string());
        return t;
    }
};

// Paths that cannot be examined or made: a reason each time, no exception, nothing created.
TEST_F(FilesTest, BadDataDirectoriesAreRefusedWithAReason) {
    fs::create_directory_symlink("loop", dir + "/loop");
    std::FILE* f = std::fopen((dir + "/plain").c_str(), "w");
    std::fclose(f);
    struct Case { const char* name; std::string path; const char* reason; };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"symlink loop", dir + "/loop/buzzcut", "symbolic links"},
        {"a 300-character name", dir + "/" + std::string(300, 'n'), "too long"},
        {"a path beyond PATH_MAX", dir + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + std::string(4000, '/') + "c" +
                                       [] { std::string s; for (int i = 0; i < 30; ++i) s += "/" + std::string(200, 'd'); return s; }(),
         "too long"},
        {"under a plain file", dir + "/plain/buzzcut", "not a directory"},
        {"the file itself", dir + "/plain", "not a directory"},
        {"under /proc", "/proc/buzzcut-nope", "/proc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(Files::CheckDirectoryUsable(c.path, &why));
        EXPECT_THAT(why, ::testing::HasSubstr(c.reason));
        why.clear();
        EXPECT_NO_THROW(EXPECT_FALSE(Files::EnsureWritableDirectory(c.path, &why)));
        EXPECT_THAT(why, ::testing::HasSubstr(c.reason));
    }
    // Nothing was made beside the two entries put there above.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("loop", "plain"));
    // And a good one: checked without being made, then made.
    std::string why;
    EXPECT_TRUE(Files::CheckDirectoryUsable(dir + "/a/b/c", &why)) << why;
    EXPECT_FALSE(fs::exists(dir + "/a"));
    EXPECT_TRUE(Files::EnsureWritableDirectory(dir + "/a/b/c", &why)) << why;
    EXPECT_TRUE(fs::is_directory(dir + "/a/b/c"));
}

TEST_F(FilesTest, RelativeXdgDataHomeIsIgnored) {
    Files::SetDataDirectory("");
    Files::SetApplicationName("buzzcut");
    const char* oldX = std::getenv("XDG_DATA_HOME");
    const std::string keepX = oldX ? oldX : "";
    setenv("XDG_DATA_HOME", "relative/place", 1);
    EXPECT_EQ(Files::DataDirectory().rfind("relative", 0), std::string::npos) << Files::DataDirectory();
    setenv("XDG_DATA_HOME", "/abs/place", 1);
    EXPECT_EQ(Files::DataDirectory(), "/abs/place/buzzcut");
    if (oldX) setenv("XDG_DATA_HOME", keepX.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    Files::SetApplicationName("");
    Files::SetDataDirectory(dir);
}

// Two processes replacing one file as fast as they can while a third reads it: every read sees
// one whole version, never an empty or mixed file, and no temporary file is left behind.
TEST_F(FilesTest, TwoWritersNeverPublishAnEmptyFile) {
    const std::string path = dir + "/progress.sav";
    const std::string a(300, 'a'), b(700, 'b');
    ASSERT_TRUE(Files::WriteAtomic(path, a));
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            for (int i = 0; i < 800; ++i)
                if (!Files::WriteAtomic(path, w == 0 ? a : b)) _exit(3);
            _exit(0);
        }
    }
    long reads = 0, bad = 0, sawA = 0, sawB = 0;
    int running = 2;
    while (running > 0) {
        auto text = Files::Read(path, engine::Files::kScriptLimit);
        ++reads;
        if (!text || (*text != a && *text != b)) ++bad;
        else if (*text == a) ++sawA;
        else ++sawB;
        for (pid_t& p : writers) {
            int status = 0;
            if (p > 0 && waitpid(p, &status, WNOHANG) == p) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's write failed";
                p = 0;
                --running;
            }
        }
    }
    std::printf("two writers: %ld reads, %ld bad, %ld of the second writer's\n", reads, bad, sawB);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 100);
    EXPECT_GT(sawB, 0);
    EXPECT_TRUE(Temporaries().empty()) << Temporaries().front();
}

TEST_F(FilesTest, FailuresSayWhyInTheSystemsWords) {
    std::string why;
    EXPECT_FALSE(Files::WriteAtomic("/proc/buzzcut-nope/file", "x", &why));
    EXPECT_THAT(why, ::testing::HasSubstr("No such file or directory"));
    why.clear();
    EXPECT_FALSE(Files::Read(dir + "/absent", engine::Files::kScriptLimit, &why));
    EXPECT_THAT(why, ::testing::HasSubstr("No such file or directory"));
    why.clear();
    EXPECT_FALSE(Files::Read(dir, engine::Files::kScriptLimit, &why));
    EXPECT_THAT(why, ::testing::HasSubstr("a directory"));
}

// Whatever sits where the game expects a small file: only a regular file within the cap is read,
// and nothing blocks (a FIFO with no writer would hang a plain open for ever).
TEST_F(FilesTest, ReadsOnlyRegularFilesWithinTheirCap) {
    std::vector<std::string> hostile;
    for (const auto& k : testsupport::HostileFiles()) {
        SCOPED_TRACE(k.Name);
        const std::string path = dir + "/hostile-" + std::to_string(hostile.size());
        ASSERT_TRUE(k.Make(path));
        std::string why;
        EXPECT_FALSE(Files::Read(path, 1 << 20, &why));
        EXPECT_THAT(why, ::testing::HasSubstr(k.Why));
        hostile.push_back(path);
    }
    const std::string ok = dir + "/ok";
    ASSERT_TRUE(Files::WriteAtomic(ok, "12345"));
    EXPECT_EQ(Files::Read(ok, 5), "12345") << "a file of exactly the cap";
    std::string why;
    EXPECT_FALSE(Files::Read(ok, 4, &why));
    EXPECT_THAT(why, ::testing::HasSubstr("too large (5 bytes, at most 4)"));

    const std::string fifo = hostile[0];  // the table's first kind
    EXPECT_EQ(Files::OpenAppend(fifo, &why), -1);
    EXPECT_THAT(why, ::testing::HasSubstr("a FIFO"));
    const int fd = Files::OpenAppend(dir + "/new.log", &why);
    ASSERT_GE(fd, 0) << why;
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the appender gets a blocking descriptor";
    ::close(fd);
    EXPECT_TRUE(Files::ReplaceableFile(ok));
    EXPECT_TRUE(Files::ReplaceableFile(dir + "/absent"));
    // The FIFO, the two device links and a directory; the sparse file is a regular file.
    for (const std::string& p : {hostile[0], hostile[1], hostile[2], dir}) EXPECT_FALSE(Files::ReplaceableFile(p, &why)) << p;
}

// More bad files within one second than a three-digit counter holds (the fuzzer met this): every
// one is kept, the limit holds, and the names still sort by age.
TEST_F(FilesTest, KeptAsideCopiesNeverRunOutOfNames) {
    const std::string path = dir + "/progress.sav";
    std::string last;
    for (int i = 0; i < 1200; ++i) {
        const std::string text = "bad " + std::to_string(i);
        ASSERT_TRUE(Files::WriteAtomic(path, text));
        std::string why;
        auto copy = Files::KeepAside(path, text, &why);
        ASSERT_TRUE(copy) << i << ": " << why;
        last = *copy;
    }
    auto kept = Files::KeptAside(path);
    ASSERT_EQ(kept.size(), static_cast<size_t>(Files::kKeptAsideLimit));
    EXPECT_EQ(kept.back(), last);
    EXPECT_EQ(Files::Read(kept.back(), engine::Files::kScriptLimit), "bad 1199");
    EXPECT_EQ(Files::Read(kept.front(), engine::Files::kScriptLimit), "bad 1195");
}

// ---------------------------------------------------------------------------------------------
// Preferences

TEST_F(FilesTest, UnreadablePreferencesAreKeptAsideBeforeBeingReplaced) {
    const char* bad[] = {"{not json", "[1,2,3]", "\"a string\"", ""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        for (auto& k : Files::KeptAside(Preferences::FilePath())) fs::remove(k);
        Log::Captured().clear();
        ASSERT_TRUE(Files::WriteAtomic(Preferences::FilePath(), text));
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetInt("MusicActive", 1), 1);
        EXPECT_TRUE(Preferences::All().empty());
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_THAT(Warnings()[0], ::testing::HasSubstr("unreadable"));
        ASSERT_FALSE(Preferences::KeptAsidePath().empty());
        EXPECT_EQ(Files::Read(Preferences::KeptAsidePath(), engine::Files::kScriptLimit), text);
        EXPECT_EQ(Files::Read(Preferences::FilePath(), engine::Files::kScriptLimit), text) << "nothing is replaced before a save";
        Preferences::SetInt("SoundsActive", 0);
        ASSERT_TRUE(Preferences::Save());
        EXPECT_EQ(Files::Read(Preferences::KeptAsidePath(), engine::Files::kScriptLimit), text) << "the copy outlives the save";
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetInt("SoundsActive", 1), 0);
    }
}

// A preferences "file" that cannot even be read (here a directory) cannot be kept aside; it is
// then never replaced.
TEST_F(FilesTest, PreferencesWithNoPossibleCopyAreNeverReplaced) {
    fs::create_directory(Preferences::FilePath());
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("MusicActive", 1), 1);
    Preferences::SetInt("MusicActive", 0);
    EXPECT_FALSE(Preferences::Save());
    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(fs::is_directory(Preferences::FilePath()));
    EXPECT_EQ(Warnings().size(), 2u) << "one for the read, one for the refused writes";
}

// Values that are not ints in range are ignored, not narrowed: 4294967296 must not read as 0
// (sounds off). One warning names them, and the next save writes them back as they were.
TEST_F(FilesTest, WronglyTypedPreferencesAreIgnoredOnceAndKept) {
    ASSERT_TRUE(Files::WriteAtomic(Preferences::FilePath(),
                                   R"({"MusicActive":4294967296,"SoundsActive":"0","VibratorActive":0.0,"Flag":true,)"
                                   R"("Low":-2147483649,"Nested":{"a":1},"01_appLaunch":1,"Max":2147483647,"Min":-2147483648})"));
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("MusicActive", 1), 1);
    EXPECT_EQ(Preferences::GetInt("SoundsActive", 1), 1);
    EXPECT_EQ(Preferences::GetInt("VibratorActive", 1), 1);
    EXPECT_FALSE(Preferences::HasKey("Flag"));
    EXPECT_FALSE(Preferences::HasKey("Low"));
    EXPECT_EQ(Preferences::GetInt("01_appLaunch"), 1);
    EXPECT_EQ(Preferences::GetInt("Max"), 2147483647);
    EXPECT_EQ(Preferences::GetInt("Min"), -2147483648);
    ASSERT_EQ(Warnings().size(), 1u);
    for (const char* k : {"MusicActive", "SoundsActive", "VibratorActive", "Flag", "Low", "Nested"})
        EXPECT_THAT(Warnings()[0], ::testing::HasSubstr(k));
    EXPECT_TRUE(Files::KeptAside(Preferences::FilePath()).empty()) << "a readable file is not kept aside";

    Preferences::SetInt("SoundsActive", 0);  // the game's own value replaces the ignored one
    ASSERT_TRUE(Preferences::Save());
    const std::string saved = *Files::Read(Preferences::FilePath(), engine::Files::kScriptLimit);
    EXPECT_THAT(saved, ::testing::HasSubstr(R"("MusicActive": 4294967296)"));
    EXPECT_THAT(saved, ::testing::HasSubstr(R"("SoundsActive": 0)"));
    EXPECT_THAT(saved, ::testing::HasSubstr(R"("Flag": true)"));
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("SoundsActive", 1), 0);
    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(*Files::Read(Preferences::FilePath(), engine::Files::kScriptLimit), "{}\n") << "delete-all takes the ignored values too";
}

}  // namespace
