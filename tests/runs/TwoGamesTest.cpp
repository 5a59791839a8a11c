// Games played one after the other in one process (as the page plays them, and as the tests do)
// must each be the game a fresh process plays: every piece of run state goes back with the reset.
// Each game here runs through the headless front end's own code, set up as main sets it up, and
// its dump is held byte for byte against the same game run alone by the built program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"
#include "content/BotContent.h"
#include "engine/platform/Files.h"
#include "game/diagnostics/RunReset.h"

namespace {

namespace fs = std::filesystem;

struct Game {
    const char* Name;
    std::optional<uint64_t> Seed;
    long long Frames;
    const char* Script;  // input script text, or null for none
    int Bots;
    bool Autoplay;
    float Skill;
    double Dt;
    int ScreenW, ScreenH;
};

// Different in everything a run sets up: seed, script (fingers, keys, the shop, the back key),
// bots, the built-in player, time step and screen.
const Game kGames[] = {
    {"keys_and_shop", 7, 420,
     "5 key space down\n6 key space up\n20 key w down\n20 key d down\n80 key w up\n80 key d up\n"
     "200 key escape down\n201 key escape up\n230 down 160 260\n231 up\n260 down 540 130\n261 up\n",
     6, false, 0.7f, 1.0 / 60.0, 1080, 1920},
    {"autoplay_wide", 3, 900, nullptr, 2, true, 0.9f, 0.025, 1600, 900},
    {"throw_small", std::nullopt, 300, "10 down 270 480\n11 up\n30 down 270 450\n40 move 350 650\n60 move 380 750\n90 up\n", 1,
     false, 0.7f, 1.0 / 60.0, 540, 960},
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("buzzcut-two-games-" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    // A game's data directory: the same path for the program and for the in-process run (a path
    // may show in a dump), made empty before each.
    fs::path FreshDataDir(const Game& g) {
        const fs::path d = m_Dir / (std::string(g.Name) + "-data");
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }
    fs::path ScriptFile(const Game& g) {
        const fs::path p = m_Dir / (std::string(g.Name) + ".txt");
        std::ofstream(p, std::ios::binary) << g.Script;
        return p;
    }

    // The game alone in a fresh process: the built program's headless run.
    std::string Alone(const Game& g) {
        const fs::path dump = m_Dir / (std::string(g.Name) + "-alone.json");
        std::ostringstream cmd;
        cmd << '"' << BUZZCUT_BINARY << "\" --headless --frames " << g.Frames << " --bots " << g.Bots << " --screen " << g.ScreenW << 'x'
            << g.ScreenH << " --dt " << std::setprecision(17) << g.Dt;  // every digit: the same step
        if (g.Seed) cmd << " --seed " << *g.Seed;
        if (g.Script) cmd << " --input '" << ScriptFile(g).string() << '\'';
        if (g.Autoplay) cmd << " --autoplay --autoplay-skill " << g.Skill;
        cmd << " --data-dir '" << FreshDataDir(g).string() << "' --dump '" << dump.string() << "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();
        return ReadAll(dump);
    }

    // The same game in this process, set up as main sets up a headless run.
    std::string InProcess(const Game& g) {
        app::Options o;
        o.Headless = true;
        o.Frames = g.Frames;
        o.Seed = g.Seed;
        o.Bots = g.Bots;
        o.Autoplay = g.Autoplay;
        o.AutoplaySkill = g.Skill;
        o.Dt = g.Dt;
        o.ScreenW = g.ScreenW;
        o.ScreenH = g.ScreenH;
        o.ScreenGiven = true;
        std::string script;
        if (g.Script) {
            o.InputFile = ScriptFile(g).string();
            script = g.Script;
        }
        o.DataDir = FreshDataDir(g).string();
        o.DumpFile = (m_Dir / (std::string(g.Name) + "-in-process.json")).string();

        game::ResetRun();
        content::Bots::SetCount(o.Bots);
        engine::Files::SetApplicationName(app::kApplicationName);
        engine::Files::SetDataDirectory(o.DataDir);
        EXPECT_EQ(app::RunHeadless(o, script), 0) << g.Name;
        return ReadAll(o.DumpFile);
    }

    fs::path m_Dir;
};

TEST_F(TwoGamesTest, EachGameAfterAnotherInOneProcessIsTheGameAFreshProcessPlays) {
    std::vector<std::string> alone;
    for (const Game& g : kGames) {
        alone.push_back(Alone(g));
        ASSERT_FALSE(alone.back().empty()) << g.Name << ": the program wrote no dump";
    }
    // Every game once, then the first again after the others: each after a different one.
    std::vector<size_t> order;
    for (size_t i = 0; i < std::size(kGames); ++i) order.push_back(i);
    order.push_back(0);
    for (size_t i : order) {
        const std::string dump = InProcess(kGames[i]);
        // EXPECT_TRUE rather than EXPECT_EQ: the dumps are thousands of lines.
        EXPECT_TRUE(dump == alone[i]) << kGames[i].Name << " played after another game in one process differs from it played alone ("
                                      << dump.size() << " bytes against " << alone[i].size() << ")";
    }
}

}  // namespace
