// The analytics outbox: one JSON line per event in the data directory, written off the main
// thread, durable on shutdown, and harmless when the disk fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Files.h"
#include "engine/platform/RunState.h"

using namespace engine;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

class OutboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunState::Reset();
        Log::SetQuiet(true);
        dir = fs::temp_directory_path() / ("buzzcut-outbox-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Files::SetDataDirectory(dir.string());
    }
    void TearDown() override {
        Analytics::Reset();
        Files::SetDataDirectory("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<std::string> Lines(const fs::path& p) const {
        std::vector<std::string> out;
        std::ifstream in(p);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    int OutboxErrors() const {
        int n = 0;
        for (auto& l : Log::Captured()) n += l.find("Analytics outbox") != std::string::npos;
        return n;
    }
    fs::path Outbox() const { return dir / Analytics::OutboxFileName; }

    fs::path dir;
};

TEST_F(OutboxTest, EachEventIsOneLineWithParamsInTheOrderAdded) {
    ordered_json p = ordered_json::object();
    p["zeta"] = 1;  // not alphabetical on purpose: the order added must survive
    p["alpha"] = "Level 2";
    p["mid"] = true;
    Analytics::ReportEvent("level_finish", p);
    Analytics::ReportEvent("technical", {{"step_name", "01_appLaunch"}, {"first_start", 1}});
    Analytics::SendEventsBuffer();
    Analytics::Shutdown();

    auto lines = Lines(Outbox());
    ASSERT_EQ(lines.size(), 2u);
    const ordered_json a = ordered_json::parse(lines[0]);
    EXPECT_EQ(a["name"], "level_finish");
    std::vector<std::string> keys;
    for (auto& [k, v] : a["params"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(a["params"]["alpha"], "Level 2");
    EXPECT_EQ(a["params"]["mid"], true);
    EXPECT_TRUE(a["game_time"].is_number());
    const std::string wall = a["wall_time"];
    EXPECT_TRUE(std::regex_match(wall, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << wall;
    std::vector<std::string> top;
    for (auto& [k, v] : a.items()) top.push_back(k);
    EXPECT_EQ(top, (std::vector<std::string>{"name", "params", "game_time", "wall_time"}));
    EXPECT_EQ(ordered_json::parse(lines[1])["params"]["step_name"], "01_appLaunch");

    ASSERT_EQ(Analytics::Sent().size(), 2u);
    EXPECT_EQ(Analytics::Sent()[0].Name, "level_finish");
    EXPECT_EQ(Analytics::Sent()[1].Name, "technical");
    EXPECT_EQ(Analytics::DroppedEvents(), 0u);
    EXPECT_EQ(OutboxErrors(), 0);
}

TEST_F(OutboxTest, AppendsAcrossShutdownsAndFollowsTheDataDirectory) {
    Analytics::ReportEvent("a", {});
    Analytics::Shutdown();
    Analytics::ReportEvent("b", {});  // a later event starts the writer again
    Analytics::Shutdown();
    auto first = Lines(Outbox());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(ordered_json::parse(first[1])["name"], "b");

    const fs::path other = dir / "other";
    Files::SetDataDirectory(other.string());  // not made yet: the outbox makes it
    Analytics::ReportEvent("c", {});
    Analytics::Shutdown();
    EXPECT_EQ(Lines(Outbox()).size(), 2u) << "nothing more in the old directory";
    auto moved = Lines(other / Analytics::OutboxFileName);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ordered_json::parse(moved[0])["name"], "c");
}

TEST_F(OutboxTest, BadTextInAParameterIsReplacedNotThrown) {
    EXPECT_NO_THROW(Analytics::ReportEvent("bad", {{"placement", std::string("a\xff\xfe" "b")}}));
    Analytics::Shutdown();
    auto lines = Lines(Outbox());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ordered_json::accept(lines[0])) << lines[0];
}

// Whatever stands in the way of the file, the game goes on: the event is dropped, the fault is
// logged once, and nothing throws.
TEST_F(OutboxTest, DiskFailuresDropTheEventAndLogOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& outbox)> breakIt;
    };
    const std::vector<Case> cases = {
        {"disk full", [](const fs::path& o) { fs::create_symlink("/dev/full", o); }},
        {"a directory in the way", [](const fs::path& o) { fs::create_directory(o); }},
        {"read-only file", [](const fs::path& o) {
             std::ofstream(o).put('\n');
             fs::permissions(o, fs::perms::owner_read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analytics::Reset();
        Log::Captured().clear();
        std::error_code ec;
        fs::remove_all(Outbox(), ec);
        c.breakIt(Outbox());
        if (::geteuid() == 0 && std::string(c.name) == "read-only file") continue;  // root writes anyway
        for (int i = 0; i < 3; ++i) {
            EXPECT_NO_THROW(Analytics::ReportEvent("e" + std::to_string(i), {{"i", i}}));
            EXPECT_NO_THROW(Analytics::SendEventsBuffer());
        }
        Analytics::Shutdown();
        EXPECT_EQ(Analytics::DroppedEvents(), 3u);
        EXPECT_EQ(OutboxErrors(), 1) << "logged once, not once per event";
        EXPECT_EQ(Analytics::Sent().size(), 3u) << "the game did send them";
        fs::permissions(Outbox(), fs::perms::owner_all, ec);
        fs::remove_all(Outbox(), ec);
    }
    // Also when the data directory itself cannot be made.
    Analytics::Reset();
    Log::Captured().clear();
    Files::SetDataDirectory("/proc/buzzcut-no-such-dir");
    Analytics::ReportEvent("lost", {});
    Analytics::Shutdown();
    EXPECT_EQ(Analytics::DroppedEvents(), 1u);
    EXPECT_EQ(OutboxErrors(), 1);
}

TEST_F(OutboxTest, WritingResumesWhenTheDiskRecovers) {
    fs::create_directory(Outbox());
    Analytics::ReportEvent("lost", {});
    Analytics::WaitWritten();
    fs::remove(Outbox());
    Analytics::ReportEvent("kept", {});
    Analytics::Shutdown();
    auto lines = Lines(Outbox());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(ordered_json::parse(lines[0])["name"], "kept");
    EXPECT_EQ(Analytics::DroppedEvents(), 1u);
}

// A write cut short by the disk (here: the file size limit) must not leave half a line that
// would spoil the line after it.
TEST_F(OutboxTest, AShortWriteLeavesNoBrokenLine) {
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string pad(60, 'x');
    for (int i = 0; i < 20; ++i) Analytics::ReportEvent("e", {{"i", i}, {"pad", pad}});
    Analytics::Shutdown();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    auto lines = Lines(Outbox());
    EXPECT_GT(Analytics::DroppedEvents(), 0u);
    EXPECT_EQ(lines.size() + Analytics::DroppedEvents(), 20u);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_NO_THROW({
            auto j = ordered_json::parse(lines[i]);
            EXPECT_EQ(j["params"]["i"], static_cast<int>(i));
        });
    }
    EXPECT_LE(fs::file_size(Outbox()), 500u);
    EXPECT_EQ(OutboxErrors(), 1);
}

// A writer stuck on the file (a pipe nobody reads stands for a hung disk) never holds up the
// caller: reports return, the backlog beyond the bound is dropped, and once the way is clear
// every kept event arrives.
TEST_F(OutboxTest, AStuckDiskNeverBlocksTheCaller) {
    ASSERT_EQ(::mkfifo(Outbox().c_str(), 0600), 0);
    // The writer holds at most one queue's worth (the batch it took before it got stuck) and
    // the queue another, so this many always overflows.
    const size_t total = 2 * Analytics::MaxQueued + 500;
    for (size_t i = 0; i < total; ++i) Analytics::ReportEvent("e", {{"i", i}});
    Analytics::SendEventsBuffer();
    EXPECT_GE(Analytics::DroppedEvents(), 500u);
    EXPECT_LE(Analytics::DroppedEvents(), total - Analytics::MaxQueued);
    EXPECT_EQ(OutboxErrors(), 1);

    size_t lines = 0;
    std::thread reader([&] {
        std::ifstream in(Outbox());
        for (std::string l; std::getline(in, l);) ++lines;
    });
    Analytics::Shutdown();
    reader.join();
    EXPECT_EQ(lines + Analytics::DroppedEvents(), total);
    EXPECT_GE(lines, Analytics::MaxQueued);
}

class ThrowingBackend : public AnalyticsBackend {
public:
    void ReportEvent(const AnalyticsEvent&) override { throw std::runtime_error("sdk down"); }
    void SendEventsBuffer() override { ++Flushes; }
    int Flushes = 0;
};

TEST_F(OutboxTest, AnInstalledBackendTakesTheEventsAndItsFailuresReachTheCaller) {
    ThrowingBackend backend;
    Analytics::SetBackend(&backend);
    EXPECT_THROW(Analytics::ReportEvent("x", {}), std::runtime_error);
    Analytics::SendEventsBuffer();
    EXPECT_EQ(backend.Flushes, 1);
    EXPECT_TRUE(Analytics::Sent().empty()) << "an event the backend refused was not sent";
    Analytics::SetBackend(nullptr);
    Analytics::Shutdown();
    EXPECT_FALSE(fs::exists(Outbox())) << "the outbox stood aside";
}

}  // namespace
