// What a frame pays to report an analytics event: the outbox only queues (its writer thread
// appends and fsyncs), against appending and syncing the line on the caller's own thread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/Analytics.h"
#include "engine/platform/Files.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() {
    fs::path d = fs::temp_directory_path() / ("buzzcut-bench-analytics-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

const nlohmann::ordered_json& LevelFinish() {
    static const nlohmann::ordered_json p = {{"level_number", 2}, {"level_name", "Level 2"}, {"level_count", 7},
                                             {"result", "win"}, {"time", 41}};
    return p;
}

// flush = 0: report only; 1: report and send now (an fsync on the writer thread).
void BM_OutboxReport(benchmark::State& state) {
    const fs::path dir = BenchDir();
    engine::Files::SetDataDirectory(dir.string());
    engine::Analytics::Reset();
    const bool flush = state.range(0) != 0;
    long long n = 0;
    for (auto _ : state) {
        engine::Analytics::ReportEvent("level_finish", LevelFinish());
        if (flush) engine::Analytics::SendEventsBuffer();
        // Let the writer catch up now and then, outside the timing, so the queue never fills
        // and nothing measured is a dropped event.
        if (++n % 256 == 0) {
            state.PauseTiming();
            engine::Analytics::WaitWritten();
            state.ResumeTiming();
        }
    }
    engine::Analytics::Shutdown();
    state.counters["dropped"] = static_cast<double>(engine::Analytics::DroppedEvents());
    engine::Analytics::Reset();
    fs::remove_all(dir);
}
// Fixed counts: the timed part is tiny, so an open-ended run would spend its life in the pauses.
BENCHMARK(BM_OutboxReport)->Arg(0)->Arg(1)->Iterations(4096)->Unit(benchmark::kMicrosecond);

// The same line written and synced on the calling thread: what the frame would wait for.
void BM_AppendAndSyncOnTheCaller(benchmark::State& state) {
    const fs::path dir = BenchDir();
    const std::string path = (dir / "direct.jsonl").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    engine::AnalyticsEvent e;
    e.Name = "level_finish";
    e.Params = LevelFinish();
    for (auto _ : state) {
        const std::string line = engine::Analytics::Line(e) + "\n";
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
        ::fsync(fd);
    }
    ::close(fd);
    fs::remove_all(dir);
}
BENCHMARK(BM_AppendAndSyncOnTheCaller)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
