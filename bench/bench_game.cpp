// Whole-game frame benchmark: the real scene, headless, stepped frame by frame with a scripted busy
// player (taps the start screen, runs in circles, throws on every lift, collects the win reward,
// restarts after a loss), and the median (p50), 99th percentile and slowest of one frame's
// simulation: everything a frame does except drawing, which the headless scene does not do. The
// last column is the median on the thread's CPU clock, which a machine busy with other work
// disturbs less.
//
// max_cut_ms is the slowest of the frames with a timed cut in them (busy only). max_play_ms is the
// slowest timed frame that is not a level's set-up: the frame after a restart or a win, which
// tears down the last level and builds the next one's bots and props, and the frame after it,
// whose physics step first sorts all of them into the broadphase. That is the loading of a
// level, behind the start screen, not play; max_ms counts those too. pairs is the mean count of pairs the broadphase holds over the sampled timed frames.
//
// Configurations: 4, 25, 100 and 1,000 bots; at 4 bots, 50 and 200 cut halves kept on the floor;
// and "busy": 4 bots, with a cut every second, a prop and a bot in turn, timed with the frame it
// lands in (the slice, the halves' colliders and their first step), 20,000 frames. Halves are
// made by cloning props onto the arena and cutting them (those two frames are not timed); they
// tumble and puff away after a second as in play, and a fresh batch follows, so every timed frame
// carries about the stated number of live halves.
//
//   build/bench_game [--frames N] [--only BOTSxHALVES|busy] [--trace FILE]
// --trace writes one line per played frame of every chunk (the warm-up and set-up frames too):
// the seed, the frame, its time in ms, whether it was timed, whether bots could play, the pairs
// the broadphase held and the bodies in the simulation after it; for finding what a slow frame was.
// Frames are per configuration (default 3000), played in chunks (default 600) of fresh scenes, each
// in a child process after a one-second warm-up; a chunk whose process dies is counted as crashed
// and played again with the next seed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "content/BotContent.h"
#include "content/GameScene.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/slicing/PropsSpawner.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/Player.h"
#include "game/slicing/SlicedObject.h"
#include "game/ui/LoseScreen.h"
#include "game/ui/WinScreen.h"
#include "game/diagnostics/RunReset.h"

namespace {

using Clock = std::chrono::steady_clock;

// This thread's CPU time in milliseconds: on a machine shared with other work it leaves out
// the time the frame spent waiting for a core, which the wall clock counts.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Config {
    int Bots;
    int Halves;
    bool Busy = false;  // a cut every second, timed
    long long Frames = 0;  // 0: the --frames figure
    std::string Name() const { return Busy ? "busy" : std::to_string(Bots) + "x" + std::to_string(Halves); }
};

template <class T> T* FindAny(engine::Scene& s) {
    T* found = nullptr;
    s.Walk([&](engine::SceneObject& o) { if (!found) found = o.GetComponent<T>(); });
    return found;
}

// The scripted player. Every decision reads only what is on the screen (which screen is open),
// as a person would; the positions are screen pixels of a 1080x1920 screen.
class Driver {
public:
    explicit Driver(engine::Scene& s) : m_Win(FindAny<game::WinScreen>(s)), m_Lose(FindAny<game::LoseScreen>(s)) {}

    // Applies this frame's input; returns true on a frame that restarted a lost level.
    bool Input() {
        using engine::Input;
        if (m_Release) {  // the second half of a tap
            Input::FingerUp(0);
            m_Release = false;
            m_Cooldown = 6;
            return false;
        }
        if (m_Cooldown > 0) { --m_Cooldown; return false; }
        auto* gc = game::GameController::Instance();
        const bool loseShown = m_Lose && m_Lose->GetSceneObject().ActiveInHierarchy();
        const bool winShown = m_Win && m_Win->m_Content && m_Win->m_Content->ActiveInHierarchy();
        if (loseShown || winShown || !gc->CanPlayBots()) {
            if (m_Down) { Input::FingerUp(0); m_Down = false; m_Cooldown = 2; return false; }
            engine::Button* b = loseShown ? m_Lose->m_Restart.Get() : winShown ? m_Win->m_Collect.Get() : nullptr;
            glm::vec2 at = b ? b->GetSceneObject().GetComponent<engine::RectTransform>()->GetScreenRect().Center()
                             : glm::vec2(540, 960);
            if (winShown && m_WinTapped) return false;  // the reward flies, then the next level comes
            m_WinTapped = winShown;
            Input::FingerDown(0, at);
            m_Release = true;
            return loseShown;
        }
        m_WinTapped = false;
        // Playing: hold and steer in circles for 140 frames, lift (a throw), rest 10 frames.
        if (!m_Down) {
            if (m_Rest > 0) { --m_Rest; return false; }
            Input::FingerDown(0, {540, 600});
            m_Down = true;
            m_Held = 0;
            return false;
        }
        ++m_Held;
        if (m_Held >= 140) {
            Input::FingerUp(0);
            m_Down = false;
            m_Rest = 10;
            return false;
        }
        const float a = static_cast<float>(m_Held) * 0.06f;
        Input::FingerMove(0, {540 + 240 * std::sin(a), 600 + 240 * std::cos(a)});
        return false;
    }

private:
    game::WinScreen* m_Win;
    game::LoseScreen* m_Lose;
    bool m_Down = false, m_Release = false, m_WinTapped = false;
    int m_Held = 0, m_Rest = 0, m_Cooldown = 0;
};

// Keeps about `count` cut halves on the floor: clones props, cuts them a frame later, and clears
// the spent batch once its halves have puffed away.
class HalvesKeeper {
public:
    explicit HalvesKeeper(int count) : m_Count(count) {}

    // Called before a frame; true when this frame does set-up work that must not be timed.
    bool Before(engine::Scene& s, long long f) {
        if (m_Count == 0 || !game::GameController::Instance()->CanPlayBots()) return false;
        if (!m_Props.empty()) {
            if (!m_CutDone) {  // the clones have had their first frame: cut them all
                for (auto& p : m_Props)
                    if (auto* o = p.Get())
                        o->GetComponent<game::SlicedObject>()->Slice(o->GetTransform().Position() + glm::vec3(0, 0.3f, 0),
                                                                     {0.3f, 1, 0.2f});
                m_CutDone = true;
                m_CutFrame = f;
                return true;
            }
            if (f - m_CutFrame < 65) return false;  // the halves live one second
            Clear(s);
        }
        auto* spawner = game::PropsSpawner::Instance();
        auto* levels = game::LevelsSystem::Instance();
        if (!spawner || spawner->m_Props.empty() || !levels->GlobalRoot()) return false;
        std::uniform_real_distribution<float> r(-1, 1);
        for (int i = 0; i < m_Count / 2; ++i) {
            auto* prop = spawner->m_Props[static_cast<size_t>(i) % spawner->m_Props.size()].Get();
            if (!prop) continue;
            glm::vec3 at{6 * r(m_Rng), 0, 6 * r(m_Rng)};
            at += prop->GetTransform().LocalPosition();
            m_Props.emplace_back(&s.Instantiate(prop->GetSceneObject(), at, glm::quat(1, 0, 0, 0), levels->GlobalRoot()));
        }
        m_CutDone = false;
        return true;
    }

private:
    void Clear(engine::Scene& s) {
        for (auto& p : m_Props)
            if (auto* o = p.Get()) s.Destroy(*o);
        m_Props.clear();
        // The puffed-away halves stay as switched-off objects under the level root until the next
        // level; drop them so that batches do not pile up.
        if (auto* root = game::LevelsSystem::Instance()->GlobalRoot())
            for (auto& ch : root->GetSceneObject().Children()) {
                const std::string& n = ch->Name();
                bool half = n.ends_with(" (top)") || n.ends_with(" (bottom)");
                if (half && !ch->ActiveSelf()) s.Destroy(*ch);
            }
    }

    int m_Count;
    std::mt19937 m_Rng{7};
    std::vector<engine::Ref<engine::SceneObject>> m_Props;
    bool m_CutDone = false;
    long long m_CutFrame = 0;
};

// Cuts something every second while a level is on: a prop and a bot in turn (the player's
// saws would, at a person's pace). The target is found before the frame; the cut itself is made
// at the frame's start, inside its timing, so the frame pays for the slice, the halves'
// colliders and their first physics step, as a frame in which a saw strikes does.
class BusyCutter {
public:
    // Before a frame: picks this frame's target, if it is a cut frame.
    void Pick(engine::Scene& s, long long f) {
        m_Target = {};
        if (f % 60 != 0 || !game::GameController::Instance()->CanPlayBots()) return;
        const bool bot = (m_Cuts % 2) == 1;
        s.Walk([&](engine::SceneObject& o) {
            if (m_Target || !o.ActiveInHierarchy()) return;
            auto* sliced = o.GetComponent<game::SlicedObject>();
            if (!sliced || !sliced->IsWhole() || !sliced->CachedMesh()) return;
            const bool isBot = o.GetComponent<game::Enemy>() != nullptr;
            const bool isPlayer = o.GetComponent<game::Player>() != nullptr;
            if (isPlayer || isBot != bot) return;
            m_Target = sliced;
        });
    }
    // At the frame's start, timed.
    void Cut() {
        game::SlicedObject* t = m_Target.Get();
        if (!t) return;
        const glm::vec3 at = t->GetTransform().Position() + glm::vec3(0, 0.5f, 0);
        const glm::vec3 dir = m_Cuts % 3 == 0 ? glm::vec3(0.2f, 1, 0.1f) : glm::vec3(1, 0.3f, 0.4f);
        if (t->Slice(at, dir)) ++m_Cuts;
    }
    int Cuts() const { return m_Cuts; }
    bool Armed() const { return static_cast<bool>(m_Target); }

private:
    engine::Ref<game::SlicedObject> m_Target;
    int m_Cuts = 0;
};

struct Chunk {
    std::vector<double> Times;
    std::vector<double> CpuTimes;  // the same frames on this thread's CPU clock
    double LiveSum = 0;
    int LiveSamples = 0;
    int Levels = 0, Restarts = 0, Cuts = 0;
    double CutMax = 0;  // the slowest frame with a cut in it
    double PlayMax = 0;  // the slowest frame that set up no level
    double PairSum = 0;
};

std::string g_TracePath;  // --trace

// One fresh scene played for `frames` timed frames (after a warm-up).
Chunk Play(const Config& c, long long frames, uint64_t seed, const std::filesystem::path& dir) {
    std::FILE* trace = g_TracePath.empty() ? nullptr : std::fopen(g_TracePath.c_str(), "a");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    game::ResetRun();
    engine::Log::SetQuiet(true);
    engine::Files::SetDataDirectory(dir.string());
    engine::Application::SetHeadless(true);
    engine::Input::SetScreenSize({1080, 1920});
    engine::Random::Seed(seed);
    content::Bots::SetCount(c.Bots);

    auto scene = std::make_unique<engine::Scene>();
    content::BuildGameScene(*scene);
    scene->Load();

    Driver driver(*scene);
    HalvesKeeper halves(c.Halves);
    BusyCutter cutter;
    const long long warmup = 60;
    Chunk out;
    out.Times.reserve(static_cast<size_t>(frames));
    out.CpuTimes.reserve(static_cast<size_t>(frames));
    bool lastSetUp = false;  // whether the last frame set up a level
    for (long long f = 0; static_cast<long long>(out.Times.size()) < frames; ++f) {
        if (driver.Input()) ++out.Restarts;
        bool untimed = halves.Before(*scene, f);
        if (c.Busy) cutter.Pick(*scene, f);
        const bool cutFrame = c.Busy && cutter.Armed();
        const size_t logBefore = game::GameLog::Entries().size();
        const double c0 = CpuMs();
        auto t0 = Clock::now();
        if (c.Busy) cutter.Cut();
        scene->Frame(1.0f / 60);
        auto t1 = Clock::now();
        const double c1 = CpuMs();
        engine::Input::EndFrame();
        const auto& log = game::GameLog::Entries();
        const bool afterSetUp = lastSetUp;
        bool setUp = false;
        for (size_t i = logBefore; i < log.size(); ++i) setUp = setUp || log[i].Name == "LevelSetuped";
        lastSetUp = setUp;
        if (trace) {
            auto* world = engine::PhysicsWorld::Find();
            std::fprintf(trace, "%llu %lld %.4f %d %d %zu %zu\n", static_cast<unsigned long long>(seed), f,
                         std::chrono::duration<double, std::milli>(t1 - t0).count(), f >= warmup && !untimed,
                         game::GameController::Instance()->CanPlayBots() ? 1 : 0, world ? world->PairCount() : 0,
                         world ? world->BodyCount() : 0);
        }
        if (f < warmup || untimed) continue;
        out.Times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        out.CpuTimes.push_back(c1 - c0);
        if (cutFrame) out.CutMax = std::max(out.CutMax, out.Times.back());
        if (!setUp && !afterSetUp) out.PlayMax = std::max(out.PlayMax, out.Times.back());
        // Counting the halves walks the whole scene, which at 100 bots costs more than the frame
        // itself; every 32nd timed frame is sample enough for the mean.
        if (out.Times.size() % 32 == 1) {
            out.LiveSum += game::SlicedObject::LiveHalves();
            if (auto* world = engine::PhysicsWorld::Find()) out.PairSum += static_cast<double>(world->PairCount());
            ++out.LiveSamples;
        }
    }
    if (trace) std::fclose(trace);
    for (auto& e : game::GameLog::Entries()) out.Levels += e.Name == "LevelStarted";
    out.Cuts = cutter.Cuts();
    scene->Quit();
    scene.reset();
    engine::Analytics::Shutdown();
    std::filesystem::remove_all(dir);
    return out;
}

// Plays a chunk in a child process and reads its figures back: a run that dies (the physics
// step can still fall over on some runs) costs that chunk only, and is counted.
bool PlayIsolated(const Config& c, long long frames, uint64_t seed, const std::filesystem::path& dir, Chunk& out) {
    int fd[2];
    if (pipe(fd) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        Chunk ch = Play(c, frames, seed, dir);
        double head[8] = {ch.LiveSum, static_cast<double>(ch.Levels), static_cast<double>(ch.Restarts),
                          static_cast<double>(ch.LiveSamples), static_cast<double>(ch.Cuts), ch.CutMax,
                          ch.PlayMax, ch.PairSum};
        size_t n = ch.Times.size();
        bool ok = write(fd[1], &n, sizeof n) == sizeof n && write(fd[1], head, sizeof head) == sizeof head &&
                  write(fd[1], ch.Times.data(), n * sizeof(double)) == static_cast<ssize_t>(n * sizeof(double)) &&
                  write(fd[1], ch.CpuTimes.data(), n * sizeof(double)) == static_cast<ssize_t>(n * sizeof(double));
        _exit(ok ? 0 : 1);
    }
    close(fd[1]);
    auto readAll = [&](void* p, size_t len) {
        char* b = static_cast<char*>(p);
        while (len > 0) {
            ssize_t r = read(fd[0], b, len);
            if (r <= 0) return false;
            b += r;
            len -= static_cast<size_t>(r);
        }
        return true;
    };
    size_t n = 0;
    double head[8];
    bool ok = readAll(&n, sizeof n) && readAll(head, sizeof head);
    if (ok) {
        out.Times.resize(n);
        out.CpuTimes.resize(n);
        ok = readAll(out.Times.data(), n * sizeof(double)) && readAll(out.CpuTimes.data(), n * sizeof(double));
    }
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    out.LiveSum = head[0];
    out.Levels = static_cast<int>(head[1]);
    out.Restarts = static_cast<int>(head[2]);
    out.LiveSamples = static_cast<int>(head[3]);
    out.Cuts = static_cast<int>(head[4]);
    out.CutMax = head[5];
    out.PlayMax = head[6];
    out.PairSum = head[7];
    return true;
}

struct Result {
    double Median = 0, P99 = 0, Max = 0, Mean = 0;
    double CpuMedian = 0;
    double LiveHalves = 0;  // mean over the sampled timed frames
    int Levels = 0, Restarts = 0, Crashed = 0, Cuts = 0;
    double CutMax = 0, PlayMax = 0;
    double Pairs = 0;  // mean over the sampled timed frames
};

// Frames are played in chunks of fresh scenes with their own seeds, each a start, a few levels,
// losses and restarts.
Result Run(const Config& c, long long frames, long long chunk, const std::filesystem::path& dir) {
    std::vector<double> times, cpu;
    Result res;
    double live = 0, pairs = 0;
    int samples = 0;
    for (uint64_t seed = 20261222; static_cast<long long>(times.size()) < frames && res.Crashed < 50; ++seed) {
        Chunk ch;
        if (!PlayIsolated(c, std::min(chunk, frames - static_cast<long long>(times.size())), seed, dir, ch)) {
            ++res.Crashed;
            continue;
        }
        times.insert(times.end(), ch.Times.begin(), ch.Times.end());
        cpu.insert(cpu.end(), ch.CpuTimes.begin(), ch.CpuTimes.end());
        live += ch.LiveSum;
        pairs += ch.PairSum;
        samples += ch.LiveSamples;
        res.Levels += ch.Levels;
        res.Restarts += ch.Restarts;
        res.Cuts += ch.Cuts;
        res.CutMax = std::max(res.CutMax, ch.CutMax);
        res.PlayMax = std::max(res.PlayMax, ch.PlayMax);
    }
    std::filesystem::remove_all(dir);
    if (times.empty()) return res;
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    res.CpuMedian = cpu[cpu.size() / 2];
    res.Median = times[times.size() / 2];
    res.P99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    res.Max = times.back();
    for (double t : times) res.Mean += t;
    res.Mean /= static_cast<double>(times.size());
    res.LiveHalves = samples ? live / samples : 0;
    res.Pairs = samples ? pairs / samples : 0;
    return res;
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = 3000, chunk = 600;
    bool framesGiven = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::atoll(argv[++i]);
            framesGiven = true;
        }
        else if (!std::strcmp(argv[i], "--chunk") && i + 1 < argc) chunk = std::max(1LL, std::atoll(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else if (!std::strcmp(argv[i], "--trace") && i + 1 < argc) g_TracePath = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--chunk N] [--only BOTSxHALVES|busy] [--trace FILE]\n", argv[0]);
            return 2;
        }
    }
    engine::Log::SetQuiet(true);
    const Config configs[] = {{4, 0}, {25, 0}, {100, 0}, {1000, 0}, {4, 50}, {4, 200}, {4, 0, true, 20000}};
    auto dir = std::filesystem::temp_directory_path() / ("buzzcut-bench-game-" + std::to_string(::getpid()));
    std::printf("%-6s %-7s %8s %10s %10s %10s %11s %10s %11s %9s %7s %9s %6s %11s %8s %14s\n", "bots", "halves",
                "frames", "p50_ms", "p99_ms", "max_ms", "max_play_ms", "mean_ms", "live_halves", "pairs", "levels",
                "restarts", "cuts", "max_cut_ms", "crashed", "cpu_median_ms");
    for (const Config& c : configs) {
        if (!only.empty() && only != c.Name()) continue;
        const long long n = c.Frames && !framesGiven ? c.Frames : frames;
        Result r = Run(c, n, chunk, dir);
        std::printf("%-6s %-7d %8lld %10.4f %10.4f %10.4f %11.4f %10.4f %11.1f %9.0f %7d %9d %6d %11.4f %8d %14.4f\n",
                    c.Busy ? "4 busy" : std::to_string(c.Bots).c_str(), c.Halves, n, r.Median, r.P99, r.Max, r.PlayMax,
                    r.Mean, r.LiveHalves, r.Pairs, r.Levels, r.Restarts, r.Cuts, r.CutMax, r.Crashed, r.CpuMedian);
        std::fflush(stdout);
    }
    return 0;
}
