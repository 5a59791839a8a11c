// Soak: plays many levels in one process with the autoplay and watches for anything that grows.
// At the start of every level (the frame its first touch starts it, when each level's scene is
// in the same state) it samples the resident memory, the live scene objects, the pools' sizes
// and the mean cost of the previous level's frames (processor time of the game's thread), and
// writes them as one CSV line.
//
//   build/bench_soak [--levels N] [--seed S] [--skill K] [--csv FILE]
//
// The game's event log is switched off, as the window does when it writes no dump: it exists to
// be dumped and grows by design. Exits 1 when something grows: resident memory or live objects
// more than 5 % above their level-10 value at any later level; a pool whose size in the last
// tenth of the run passes 5 % (and two) above its largest in the first half (it has no bound); or the median frame cost of the last
// window of levels more than 25 % above that of the first window after level 10 (a looser
// bound, as frame times on a shared machine wander by more than 5 %). Exits 2 when the run
// could not play all its levels, among them when a level goes ten minutes of game time without
// ending.
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/PlayerUI.h"
#include "game/saws/Saw.h"
#include "game/saws/SawPool.h"
#include "game/slicing/Particle.h"
#include "game/ui/CoinsCollectorUI.h"
#include "game/diagnostics/RunReset.h"

namespace {

struct Sample {
    int Level = 0;
    long long Frame = 0;
    double RssMb = 0;
    size_t Objects = 0;
    size_t Saws = 0, SawsIdle = 0;
    size_t Particles = 0;
    size_t Markers = 0;
    size_t CoinIconsIdle = 0;
    size_t Sequences = 0;
    size_t LogEntries = 0;
    double FrameMs = 0;  // mean over the previous level's frames
};

double ResidentMb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Sample Take(const engine::Scene& scene, int level, long long frame, double frameMs) {
    Sample s;
    s.Level = level;
    s.Frame = frame;
    s.RssMb = ResidentMb();
    scene.Walk([&](engine::SceneObject& o) {
        ++s.Objects;
        if (o.GetComponent<game::Saw>()) ++s.Saws;
        if (o.GetComponent<game::Particle>()) ++s.Particles;
        if (o.GetComponent<game::PlayerUI>()) ++s.Markers;
    });
    if (auto* p = game::SawPool::Instance()) s.SawsIdle = p->IdleCount();
    if (auto* p = game::CoinsCollectorUI::Instance()) s.CoinIconsIdle = p->IdleCount();
    s.Sequences = scene.RunningSequences();
    s.LogEntries = game::GameLog::Entries().size();
    s.FrameMs = frameMs;
    return s;
}

// A frame's cost is the processor time this thread spent in it: on a machine shared with other
// work, wall time would measure the neighbours as well.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Settings {
    int Levels = 1000;
    uint64_t Seed = 1;
    float Skill = 0.9f;
    std::string CsvPath;
};

// The command line; an exit code when it is refused.
std::optional<int> ReadArguments(int argc, char** argv, Settings& out) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) { std::fprintf(stderr, "bench_soak: %s wants a value\n", a.c_str()); std::exit(2); }
            return argv[++i];
        };
        if (a == "--levels") out.Levels = std::atoi(next());
        else if (a == "--seed") out.Seed = std::strtoull(next(), nullptr, 10);
        else if (a == "--skill") out.Skill = std::strtof(next(), nullptr);
        else if (a == "--csv") out.CsvPath = next();
        else { std::fprintf(stderr, "usage: bench_soak [--levels N] [--seed S] [--skill K] [--csv FILE]\n"); return 2; }
    }
    if (out.Levels < 20) { std::fprintf(stderr, "bench_soak: --levels must be at least 20\n"); return 2; }
    return std::nullopt;
}

void WriteSample(FILE* csv, const Sample& s) {
    std::fprintf(csv, "%d,%lld,%.2f,%zu,%zu,%zu,%zu,%zu,%zu,%zu,%zu,%.4f\n", s.Level, s.Frame, s.RssMb, s.Objects, s.Saws,
                 s.SawsIdle, s.Particles, s.Markers, s.CoinIconsIdle, s.Sequences, s.LogEntries, s.FrameMs);
    std::fflush(csv);
}

// Plays the levels in one scene, one sample at the start of each, each written as it is taken.
std::vector<Sample> Play(const Settings& run, FILE* csv) {
    std::vector<Sample> samples;
    auto scene = std::make_unique<engine::Scene>();
    content::BuildGameScene(*scene);
    scene->Load();
    game::AutoPlaySettings settings;
    settings.Skill = run.Skill;
    settings.Seed = run.Seed;
    settings.ArenaRadius = content::Arena::Radius;
    game::AutoPlayer player(settings);
    const float dt = 1.0f / 60;
    const long long maxFrames = static_cast<long long>(run.Levels) * 60 * 60;  // a minute a level at most
    const long long stallFrames = 10 * 60 * 60;  // ten minutes of game time without a new level
    long long lastStart = 0;
    int started = game::LevelsSystem::Instance()->LevelCount;
    double costSum = 0;
    long long costFrames = 0;
    for (long long f = 0; f < maxFrames && static_cast<int>(samples.size()) < run.Levels; ++f) {
        player.Step(*scene, dt);
        const double t0 = ThreadCpuMs();
        scene->Frame(dt);
        const double t1 = ThreadCpuMs();
        engine::Input::EndFrame();
        costSum += t1 - t0;
        ++costFrames;
        const int now = game::LevelsSystem::Instance()->LevelCount;
        if (now == started) {
            if (f - lastStart < stallFrames) continue;
            std::fprintf(stderr, "bench_soak: level %zu has not ended after ten minutes of game time (frame %lld)\n",
                         samples.size(), f);
            break;
        }
        started = now;
        lastStart = f;
        samples.push_back(Take(*scene, static_cast<int>(samples.size()) + 1, f, costFrames ? costSum / static_cast<double>(costFrames) : 0));
        costSum = 0;
        costFrames = 0;
        WriteSample(csv, samples.back());
    }
    scene->Quit();
    return samples;
}

// Level 10 is the reference: the pools and caches have filled by then. True when memory or the
// live objects grew past it.
bool GrewPastLevel10(const std::vector<Sample>& samples) {
    const Sample& ref = samples[9];
    bool grew = false;
    auto report = [&](const char* what, double at10, double worst, double limit) {
        const bool bad = worst > limit;
        grew |= bad;
        std::printf("%-22s level 10: %10.2f   worst later: %10.2f   limit: %10.2f   %s\n", what, at10, worst, limit, bad ? "GROWS" : "flat");
    };
    double rssWorst = 0, objWorst = 0;
    for (size_t i = 9; i < samples.size(); ++i) {
        rssWorst = std::max(rssWorst, samples[i].RssMb);
        objWorst = std::max(objWorst, static_cast<double>(samples[i].Objects));
    }
    report("resident memory (MB)", ref.RssMb, rssWorst, ref.RssMb * 1.05);
    report("live scene objects", static_cast<double>(ref.Objects), objWorst, static_cast<double>(ref.Objects) * 1.05);
    return grew;
}

// True when a pool is still growing in the last tenth of the run.
bool PoolsUnbounded(const std::vector<Sample>& samples) {
    bool grew = false;
    auto pool = [&](const char* what, size_t Sample::*field) {
        double early = 0, late = 0;
        const size_t half = samples.size() / 2, lastTenth = samples.size() - samples.size() / 10;
        for (size_t i = 0; i < half; ++i) early = std::max(early, static_cast<double>(samples[i].*field));
        for (size_t i = lastTenth; i < samples.size(); ++i) late = std::max(late, static_cast<double>(samples[i].*field));
        // Two of slack: a handful of effects or sequences can be in flight at the moment of a sample.
        const bool bad = late > early * 1.05 + 2;
        grew |= bad;
        std::printf("%-22s first half max: %6.0f   last tenth max: %6.0f   %s\n", what, early, late, bad ? "UNBOUNDED" : "bounded");
    };
    pool("saws (pool + in play)", &Sample::Saws);
    pool("effects", &Sample::Particles);
    pool("markers", &Sample::Markers);
    pool("coin icons (idle)", &Sample::CoinIconsIdle);
    pool("frame sequences", &Sample::Sequences);
    return grew;
}

// True when the last window of levels costs a quarter more a frame than the first after level 10.
bool FramesSlower(const std::vector<Sample>& samples) {
    const size_t window = std::max<size_t>(10, samples.size() / 10);
    std::vector<double> first, last;
    for (size_t i = 10; i < 10 + window && i < samples.size(); ++i) first.push_back(samples[i].FrameMs);
    for (size_t i = samples.size() - window; i < samples.size(); ++i) last.push_back(samples[i].FrameMs);
    const double f0 = Median(first), f1 = Median(last);
    const bool slower = f1 > f0 * 1.25;
    std::printf("%-22s levels 11-%zu median: %.3f ms   last %zu median: %.3f ms   ratio %.3f   %s\n", "frame cost", 10 + window, f0,
                window, f1, f0 > 0 ? f1 / f0 : 0.0, slower ? "GROWS" : "flat");
    return slower;
}

void PrintMilestones(const std::vector<Sample>& samples) {
    auto at = [&](int level) -> const Sample& { return samples[static_cast<size_t>(std::min<int>(level, static_cast<int>(samples.size())) - 1)]; };
    for (int l : {10, 100, static_cast<int>(samples.size())}) {
        const Sample& s = at(l);
        std::printf("level %4d: rss %.1f MB, objects %zu, saws %zu (%zu idle), effects %zu, markers %zu, log entries %zu, frame %.3f ms\n",
                    s.Level, s.RssMb, s.Objects, s.Saws, s.SawsIdle, s.Particles, s.Markers, s.LogEntries, s.FrameMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings run;
    if (auto refused = ReadArguments(argc, argv, run)) return *refused;

    game::ResetRun();  // before the run is set up, as every front end does
    char tmpl[] = "/tmp/buzzcut-soak-XXXXXX";
    if (!mkdtemp(tmpl)) { std::perror("bench_soak: mkdtemp"); return 2; }
    const std::string dataDir = tmpl;
    engine::Files::SetDataDirectory(dataDir);
    engine::Log::SetQuiet(true);
    // As in a long window session: the event log feeds only the headless dump, and it is off.
    game::GameLog::SetKeeping(false);
    engine::Application::SetHeadless(true);
    engine::Random::Seed(run.Seed);
    engine::Input::SetScreenSize({1080, 1920});

    FILE* csv = run.CsvPath.empty() ? stdout : std::fopen(run.CsvPath.c_str(), "w");
    if (!csv) { std::perror("bench_soak: csv"); return 2; }
    std::fprintf(csv, "level,frame,rss_mb,objects,saws,saws_idle,particles,markers,coin_icons_idle,sequences,log_entries,frame_ms\n");
    const std::vector<Sample> samples = Play(run, csv);
    if (csv != stdout) std::fclose(csv);
    std::filesystem::remove_all(dataDir);

    const bool complete = static_cast<int>(samples.size()) >= run.Levels;
    if (!complete) std::fprintf(stderr, "bench_soak: only %zu of %d levels were played\n", samples.size(), run.Levels);
    if (samples.size() < 20) return 2;  // too few to tell growth from filling up

    bool grew = GrewPastLevel10(samples);
    grew |= PoolsUnbounded(samples);
    grew |= FramesSlower(samples);
    PrintMilestones(samples);
    std::printf("soak: %s%s\n", grew ? "something grows" : "flat", complete ? "" : " (over the levels played)");
    if (!complete) return 2;
    return grew ? 1 : 0;
}
