// kill -9 during saves: a child process boots the save service (which reads the file left by the
// last child), then saves a rising balance and preference as fast as it can, telling the parent
// after each save. The parent kills it at a random moment and checks that the file holds either
// the last state the child confirmed or the one it was writing: never an empty, torn or older
// file, and that the next child reads exactly what the file held. (That a boot removes a dead
// writer's temporary file is tested in PersistenceTest.StaleTemporaryFilesAreRemovedAtStart.)
//
// BUZZCUT_KILL_ROUNDS sets the number of kills (bench/kill_saves.sh runs thousands).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "game/core/LevelsSystem.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/SaveFormat.h"
#include "game/persistence/SaveSystem.h"
#include "game/persistence/ShopData.h"
#include "engine/systems/DefaultSystems.h"

namespace fs = std::filesystem;

namespace {

const std::string kKek = "kill test pass phrase";

// Runs in the child: boot, report the balance read, then save S+1, S+2, ... until killed.
[[noreturn]] void SaveForever(const std::string& dir, int ackFd) {
    engine::Log::SetQuiet(true);
    engine::Files::SetDataDirectory(dir);
    engine::Preferences::Reload();
    auto scene = std::make_unique<engine::Scene>();
    engine::DefaultSystems(*scene);
    scene->CreateObject("levels").AddComponent<game::LevelsSystem>();
    auto& coins = scene->CreateObject("coins").AddComponent<game::CoinsSystem>();
    scene->CreateObject("shop").AddComponent<game::ShopData>();
    auto& save = scene->CreateObject("save").AddComponent<game::SaveSystem>();
    save.m_Kek = kKek;
    save.m_SaveName = "progress.sav";
    scene->Load();
    int32_t v = coins.Coins();
    if (write(ackFd, &v, sizeof v) != sizeof v) _exit(3);
    for (;;) {
        ++v;
        coins.Coins(v);
        engine::Preferences::SetInt("Saves", v);
        if (!save.SaveGame()) _exit(4);
        if (write(ackFd, &v, sizeof v) != sizeof v) _exit(3);
    }
}

struct Stored {
    bool present = false;
    bool readable = false;
    int32_t coins = 0;
};

Stored ReadSave(const std::string& path) {
    Stored s;
    auto text = engine::Files::Read(path, engine::Files::kScriptLimit);
    if (!text) return s;
    s.present = true;
    auto d = game::SaveFormat::Decode(*text, kKek);
    if (!d.Document || d.Document->empty()) return s;
    auto j = nlohmann::json::parse(*d.Document, nullptr, false);
    if (j.is_discarded() || !j.contains("CoinsSystem")) return s;
    s.readable = true;
    s.coins = j["CoinsSystem"]["Coins"].get<int32_t>();
    return s;
}

// A saving child and the read end of its pipe of confirmations.
struct Saver {
    pid_t pid = -1;
    int acks = -1;
};

Saver StartSaver(const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        SaveForever(dir, fds[1]);
    }
    close(fds[1]);
    if (child < 0) close(fds[0]);
    return child < 0 ? Saver{} : Saver{child, fds[0]};
}

// The preferences are written right after the save: whole, holding the last confirmed value or the
// one being written (the value before, when no save was confirmed). Returns what the file holds.
int32_t CheckPreferences(const std::string& path, int32_t confirmed, bool anySave, int32_t before) {
    auto p = engine::Files::Read(path, engine::Files::kScriptLimit);
    if (!p) return before;
    auto j = nlohmann::json::parse(*p, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "torn preferences file: " << *p;
    if (j.is_discarded()) return before;
    const int32_t saves = j.value("Saves", 0);
    const int32_t low = anySave ? confirmed : before;
    EXPECT_TRUE(saves == low || saves == confirmed + 1) << saves << " vs confirmed " << confirmed;
    return saves;
}

TEST(SaveKill, EveryKillLeavesTheOldOrTheNewState) {
    const char* env = std::getenv("BUZZCUT_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 300;
    char tmpl[] = "/tmp/buzzcut-kill-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    const std::string savePath = dir + "/progress.sav";
    const std::string prefsPath = dir + "/preferences.json";
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delayUs(0, 8000);

    int32_t previous = 0;  // what the file held after the last kill (0: no file yet)
    int32_t previousPrefs = 0;
    long confirmedSaves = 0, leftTemporaries = 0, inFlightPublished = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Saver child = StartSaver(dir);
        ASSERT_GE(child.pid, 0);
        // The kill falls at a random moment of the saving loop, however long the boot took on a
        // busy machine: wait for the child's first word (its read), then a random time. Every
        // other round first waits for one confirmed save too, so that a machine whose saves are
        // slower than the longest delay still kills children between confirmed saves.
        std::vector<int32_t> acks;  // everything the child confirmed: its read, then each save
        int32_t word = -1;
        const int waitFor = round % 2 == 1 ? 2 : 1;
        while (static_cast<int>(acks.size()) < waitFor && read(child.acks, &word, sizeof word) == sizeof word)
            acks.push_back(word);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);

        while (read(child.acks, &word, sizeof word) == sizeof word) acks.push_back(word);
        close(child.acks);
        if (!acks.empty()) {
            EXPECT_EQ(acks[0], previous) << "the child read something else than the last state";
            confirmedSaves += static_cast<long>(acks.size()) - 1;
        }
        const int32_t confirmed = acks.size() > 1 ? acks.back() : previous;

        const Stored s = ReadSave(savePath);
        if (!s.present) {
            EXPECT_EQ(confirmed, 0) << "the file vanished";
        } else {
            ASSERT_TRUE(s.readable) << "torn or empty save file after a kill";
            EXPECT_TRUE(s.coins == confirmed || s.coins == confirmed + 1) << s.coins << " vs confirmed " << confirmed;
            if (s.coins == confirmed + 1) ++inFlightPublished;
        }
        previousPrefs = CheckPreferences(prefsPath, confirmed, acks.size() > 1, previousPrefs);
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".tmp-") != std::string::npos) ++leftTemporaries;
        previous = s.present ? s.coins : 0;
    }
    // A last boot reads what the last kill left behind.
    {
        const Saver child = StartSaver(dir);
        ASSERT_GE(child.pid, 0);
        int32_t first = -1;
        const ssize_t got = read(child.acks, &first, sizeof first);
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        close(child.acks);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof first));
        EXPECT_EQ(first, previous);
    }
    std::printf("kills=%d confirmed_saves=%ld kills_with_a_temporary_left=%ld kills_after_rename_before_ack=%ld\n", rounds,
                confirmedSaves, leftTemporaries, inFlightPublished);
    EXPECT_GT(confirmedSaves, 0);
    EXPECT_GT(leftTemporaries, 0) << "no kill fell inside a write";
    fs::remove_all(dir);
}

}  // namespace
