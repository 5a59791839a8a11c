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
#include <functional>
#include <future>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Files.h"
#include "engine/systems/DefaultSystems.h"

using namespace engine;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

class OutboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetEngineRun();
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

// A writer stuck on the file (held still, as on a hung disk) never holds up the caller: reports
// return, the backlog beyond the bound is dropped, and once the way is clear every kept event
// arrives.
TEST_F(OutboxTest, AStuckDiskNeverBlocksTheCaller) {
    Analytics::HoldWriter(true);
    // The writer holds at most one queue's worth (the batch it took before it got stuck) and
    // the queue another, so this many always overflows.
    const size_t total = 2 * Analytics::MaxQueued + 500;
    for (size_t i = 0; i < total; ++i) Analytics::ReportEvent("e", {{"i", i}});
    Analytics::SendEventsBuffer();
    EXPECT_GE(Analytics::DroppedEvents(), 500u);
    EXPECT_LE(Analytics::DroppedEvents(), total - Analytics::MaxQueued);
    EXPECT_EQ(OutboxErrors(), 1);

    Analytics::Shutdown();  // lets the writer go, then drains
    const size_t lines = Lines(Outbox()).size();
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

// --- Growth and damage ---------------------------------------------------------------------

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

fs::path Rotated(const fs::path& dir, int n) { return dir / Analytics::RotatedFileName(n); }

// The outbox never grows past its cap: a line that would take the file past it goes to a fresh
// file, the full one is set aside, and only the newest few set aside are kept. Read oldest to
// newest, the kept files hold the newest events, each once, in order, one event a line.
TEST_F(OutboxTest, AFullOutboxIsSetAsideAndOnlyTheNewestFewAreKept) {
    const std::string pad(10000, 'p');  // about a hundred events per file
    const int total = 100 * (Analytics::KeptRotations + 3);
    for (int i = 0; i < total; ++i) {
        Analytics::ReportEvent("e", {{"i", i}, {"pad", pad}});
        if (i % 500 == 0) Analytics::WaitWritten();  // keep the queue under its bound
    }
    Analytics::Shutdown();
    EXPECT_EQ(Analytics::DroppedEvents(), 0u);
    EXPECT_EQ(OutboxErrors(), 0);
    EXPECT_FALSE(fs::exists(Rotated(dir, Analytics::KeptRotations + 1))) << "one file too many kept";

    std::vector<fs::path> files;
    for (int n = Analytics::KeptRotations; n >= 1; --n) files.push_back(Rotated(dir, n));
    files.push_back(Outbox());
    std::vector<int> seen;
    for (size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f].string());
        ASSERT_TRUE(fs::exists(files[f]));
        EXPECT_LE(fs::file_size(files[f]), Analytics::RotateBytes);
        const auto lines = Lines(files[f]);
        ASSERT_FALSE(lines.empty());
        for (const auto& l : lines) seen.push_back(ordered_json::parse(l)["params"]["i"].get<int>());
        // Set aside only when the next line would not have fitted: nothing is wasted early.
        if (f + 1 < files.size()) {
            const std::string next = Lines(files[f + 1]).front();
            EXPECT_GT(fs::file_size(files[f]) + next.size() + 1, Analytics::RotateBytes);
        }
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), total - 1) << "the newest event is in the current file";
    for (size_t k = 1; k < seen.size(); ++k) ASSERT_EQ(seen[k], seen[k - 1] + 1) << "at " << k;
    EXPECT_GT(seen.front(), 0) << "the oldest events were dropped with their file";
}

// A run that finds the outbox full from earlier runs sets it aside on its first event: each kept
// file moves one up and the oldest is gone.
TEST_F(OutboxTest, TheFirstEventOfARunMovesTheKeptFilesUp) {
    const std::string line = R"({"name":"old","params":{},"game_time":0,"wall_time":"x"})" "\n";
    std::string full;
    while (full.size() + line.size() <= Analytics::RotateBytes) full += line;
    Spit(Outbox(), full);
    for (int n = 1; n <= Analytics::KeptRotations; ++n) Spit(Rotated(dir, n), "kept " + std::to_string(n) + "\n");

    Analytics::ReportEvent("new", {});
    Analytics::Shutdown();
    EXPECT_EQ(Slurp(Rotated(dir, 1)), full);
    for (int n = 2; n <= Analytics::KeptRotations; ++n)
        EXPECT_EQ(Slurp(Rotated(dir, n)), "kept " + std::to_string(n - 1) + "\n") << n;
    EXPECT_FALSE(fs::exists(Rotated(dir, Analytics::KeptRotations + 1)));
    const auto lines = Lines(Outbox());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(ordered_json::parse(lines[0])["name"], "new");
}

// When the full file cannot be set aside (something in the way of every name it could move
// to), the cap still holds: the event is dropped as for an unwritable file and logged once.
TEST_F(OutboxTest, AFullOutboxThatCannotBeSetAsideDropsTheEvent) {
    const std::string full(Analytics::RotateBytes - 10, 'x');
    Spit(Outbox(), full + "\n");
    // Directories with content: nothing can be renamed over them (an empty one or one alone
    // would just move up the line).
    for (int n = 1; n <= Analytics::KeptRotations; ++n) fs::create_directories(Rotated(dir, n) / "busy");
    for (int i = 0; i < 3; ++i) Analytics::ReportEvent("e", {{"i", i}});
    Analytics::Shutdown();
    EXPECT_EQ(Analytics::DroppedEvents(), 3u);
    EXPECT_EQ(OutboxErrors(), 1);
    EXPECT_EQ(fs::file_size(Outbox()), full.size() + 1) << "nothing appended past the cap";
}

// A run that died in the middle of a line (or a disk that failed with the fragment still there)
// leaves the file without its last newline. The next run cuts the fragment off before it appends,
// so every line stays one whole event and nothing earlier is lost.
TEST_F(OutboxTest, AHalfWrittenLastLineIsCutOffBeforeTheFirstAppend) {
    const std::string a = R"({"name":"a","params":{},"game_time":0,"wall_time":"x"})";
    const std::string b = R"({"name":"b","params":{},"game_time":1,"wall_time":"y"})";
    const std::string longFragment(Analytics::RotateBytes + 100, 'z');
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> expect;  // names in the file afterwards
        std::string setAside;             // what analytics.1.jsonl holds afterwards ("" none)
    };
    const std::vector<Case> cases = {
        {"whole lines then a fragment", a + "\n" + b + "\n" + R"({"name":"c","par)", {"a", "b", "new"}, ""},
        {"a fragment only", R"({"name":"c")", {"new"}, ""},
        {"a fragment of one byte", "{", {"new"}, ""},
        {"whole lines", a + "\n" + b + "\n", {"a", "b", "new"}, ""},
        {"empty", "", {"new"}, ""},
        // No newline anywhere a line of ours could end: not cut (it is no outbox line), but too
        // large to append to, so it is set aside whole.
        {"a fragment longer than any line", a + "\n" + longFragment, {"new"}, a + "\n" + longFragment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analytics::Reset();
        Log::Captured().clear();
        std::error_code ec;
        fs::remove(Rotated(dir, 1), ec);
        Spit(Outbox(), c.before);
        Analytics::ReportEvent("new", {});
        Analytics::Shutdown();
        std::vector<std::string> names;
        for (const auto& l : Lines(Outbox())) {
            ASSERT_TRUE(ordered_json::accept(l)) << l.substr(0, 200);
            names.push_back(ordered_json::parse(l)["name"]);
        }
        EXPECT_EQ(names, c.expect);
        const std::string text = Slurp(Outbox());
        EXPECT_TRUE(!text.empty() && text.back() == '\n');
        if (c.setAside.empty()) {
            EXPECT_FALSE(fs::exists(Rotated(dir, 1)));
        } else {
            EXPECT_EQ(Slurp(Rotated(dir, 1)), c.setAside);
        }
        EXPECT_EQ(Analytics::DroppedEvents(), 0u);
        EXPECT_EQ(OutboxErrors(), 0);
    }
}

// A FIFO at the outbox's name (or any file that is not a regular one) is refused without waiting
// for a reader: the events are dropped as for an unwritable file, one line says why, and the
// quit that waits for the writer returns.
TEST_F(OutboxTest, AFifoAtTheNameIsRefusedWithoutHanging) {
    ASSERT_EQ(::mkfifo(Outbox().c_str(), 0600), 0);
    auto run = std::async(std::launch::async, [] {
        for (int i = 0; i < 3; ++i) Analytics::ReportEvent("e", {{"i", i}});
        Analytics::SendEventsBuffer();
        Analytics::Shutdown();
    });
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Stuck opening the FIFO: give it a reader that drains it, so that the test ends.
        signal(SIGPIPE, SIG_IGN);
        const int fd = ::open(Outbox().c_str(), O_RDONLY | O_NONBLOCK);
        char buf[4096];
        while (run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            while (::read(fd, buf, sizeof buf) > 0) {}
        ::close(fd);
        FAIL() << "the writer waited for a reader of the FIFO";
    }
    run.get();
    EXPECT_EQ(Analytics::DroppedEvents(), 3u);
    ASSERT_EQ(OutboxErrors(), 1);
    for (auto& l : Log::Captured()) {
        if (l.find("Analytics outbox") == std::string::npos) continue;
        EXPECT_NE(l.find("not a regular file"), std::string::npos) << l;
    }
    EXPECT_TRUE(fs::is_fifo(Outbox())) << "left where it was";
}

}  // namespace

// The page has no threads: the main thread writes, only at a send and at the quit, and every
// event reaches the file in order, none dropped, however many pile up between sends.
TEST_F(OutboxTest, WithoutAThreadLinesWaitForTheSendAndNoneIsDropped) {
    Analytics::WriteWithoutThread();
    Analytics::ReportEvent("technical", {{"step_name", "01_appLaunch"}});
    Analytics::ReportEvent("level_start", {{"level_number", 1}});
    EXPECT_FALSE(fs::exists(Outbox()) && fs::file_size(Outbox()) > 0) << "a frame between two sends touches no disk";
    Analytics::SendEventsBuffer();
    EXPECT_EQ(Lines(Outbox()).size(), 2u) << "the send writes what was queued, on the caller's thread";
    const size_t many = Analytics::MaxQueued + 10;
    for (size_t i = 0; i < many; ++i) Analytics::ReportEvent("tick", {{"i", i}});
    Analytics::ReportEvent("level_finish", {{"level_number", 1}});
    Analytics::Shutdown();  // the quit writes the rest
    const auto lines = Lines(Outbox());
    ASSERT_EQ(lines.size(), 2u + many + 1);
    EXPECT_EQ(ordered_json::parse(lines[2])["params"]["i"], 0);
    EXPECT_EQ(ordered_json::parse(lines[1 + many])["params"]["i"], many - 1);
    EXPECT_EQ(ordered_json::parse(lines.back())["name"], "level_finish");
    EXPECT_EQ(Analytics::DroppedEvents(), 0u);
    EXPECT_EQ(OutboxErrors(), 0);
    // Events after a quit are written by the next send, the file opened again.
    Analytics::ReportEvent("technical", {{"step_name", "04_applovinInit"}});
    Analytics::SendEventsBuffer();
    EXPECT_EQ(Lines(Outbox()).size(), lines.size() + 1);
}
