// One game per data directory: the lock is refused while another holder has it, whoever that is,
// and is free again the moment the holder goes, however it went (a kill -9 included).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/DataLock.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class DataLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("buzzcut-lock-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path LockFile() const { return dir / DataLock::FileName; }
    fs::path dir;
};

TEST_F(DataLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    DataLock first;
    ASSERT_EQ(first.Take(dir.string()), DataLock::Status::Held);
    EXPECT_TRUE(first.Held());

    // Another holder in this process counts as another copy: flock belongs to the open file, not
    // to the process.
    DataLock second;
    std::string why;
    EXPECT_EQ(second.Take(dir.string(), &why), DataLock::Status::InUse);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(why, "is in use by another copy of the game (process " + std::to_string(::getpid()) + ")");

    // Moving the lock keeps it held; only the last owner's release lets go.
    DataLock moved = std::move(first);
    EXPECT_FALSE(first.Held());
    EXPECT_EQ(second.Take(dir.string()), DataLock::Status::InUse);
    moved.Release();
    EXPECT_EQ(second.Take(dir.string()), DataLock::Status::Held);
    EXPECT_TRUE(fs::exists(LockFile())) << "the file stays for the next holder";

    // Another directory is another lock.
    const fs::path other = dir / "other";
    fs::create_directory(other);
    DataLock third;
    EXPECT_EQ(third.Take(other.string()), DataLock::Status::Held);
}

// The run's lock: taken once, taken again for the same directory at no cost, and refused (with
// the phrase the game prints) while someone else has the directory.
TEST_F(DataLockTest, TheRunsLockIsHeldUntilTheProcessEnds) {
    DataLock other;
    ASSERT_EQ(other.Take(dir.string()), DataLock::Status::Held);
    std::string why;
    EXPECT_FALSE(DataLock::TakeForRun(dir.string(), &why));
    EXPECT_NE(why.find("in use by another copy"), std::string::npos) << why;
    other.Release();
    EXPECT_TRUE(DataLock::TakeForRun(dir.string(), &why));
    EXPECT_TRUE(DataLock::TakeForRun(dir.string(), &why)) << "taking it again is no conflict with itself";
    DataLock late;
    EXPECT_EQ(late.Take(dir.string()), DataLock::Status::InUse) << "the run holds it";
}

// A holder killed outright (no chance to clean up) leaves the file but never the lock.
TEST_F(DataLockTest, AKilledHolderLeavesNoStaleLock) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        DataLock lock;
        const char word = lock.Take(dir.string()) == DataLock::Status::Held ? 'y' : 'n';
        if (::write(fds[1], &word, 1) != 1) ::_exit(1);
        for (;;) ::pause();  // holds the lock until killed
    }
    ::close(fds[1]);
    struct pollfd p{fds[0], POLLIN, 0};
    char word = 0;
    const bool answered = ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &word, 1) == 1;
    ::close(fds[0]);
    if (!answered || word != 'y') {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "the child did not take the lock";
    }

    DataLock mine;
    std::string why;
    EXPECT_EQ(mine.Take(dir.string(), &why), DataLock::Status::InUse);
    EXPECT_EQ(why, "is in use by another copy of the game (process " + std::to_string(child) + ")");

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(fs::exists(LockFile()));
    EXPECT_EQ(mine.Take(dir.string()), DataLock::Status::Held);
}

// What lies at the lock file's name is hostile: anything but a regular file is refused before it
// is opened (a FIFO would not even be opened), with the reason, and nothing is created elsewhere.
TEST_F(DataLockTest, AnythingButARegularFileAtTheNameIsRefused) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& at, const fs::path& dir);
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "a FIFO"},
        {"a directory", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, "a directory"},
        {"a dangling symlink", [](const fs::path& at, const fs::path& d) { fs::create_symlink(d / "elsewhere", at); },
         "a symbolic link"},
        {"a symlink to a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); },
         "a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(LockFile(), ec);
        c.make(LockFile(), dir);
        DataLock lock;
        std::string why;
        EXPECT_EQ(lock.Take(dir.string(), &why), DataLock::Status::Failed);
        EXPECT_FALSE(lock.Held());
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_FALSE(fs::exists(dir / "elsewhere")) << "nothing made through the link";
    }
}

}  // namespace
