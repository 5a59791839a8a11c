// The state dump's shape: tools and replays compare dumps byte for byte, so its sections keep
// one order whatever part of the scene writes them, and a section with nothing to report yet is
// left out rather than written empty.
#include <algorithm>
#include <string>
#include <vector>

#include "game/diagnostics/StateDump.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using nlohmann::ordered_json;

std::vector<std::string> Keys(const ordered_json& j) {
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

class DumpTest : public GameTest {};

TEST_F(DumpTest, TheSectionsKeepTheirOrderAndTheStickJoinsAtItsFirstFrame) {
    std::vector<std::string> expected = {"frame",   "time",     "levels",   "controller", "economy", "objects",
                                         "tutorial", "borders", "camera",   "props",      "halves",  "hud",
                                         "screens", "audio",    "analytics", "shell",     "shop",    "saws",
                                         "fighters", "player",  "bots",     "activity"};
    Boot();
    std::vector<std::string> beforeFirstFrame = expected;
    beforeFirstFrame.push_back("focus");
    beforeFirstFrame.push_back("safeArea");
    beforeFirstFrame.push_back("events");
    EXPECT_EQ(Keys(StateDump::Build()), beforeFirstFrame) << "the stick has not started before the first frame";
    Step();
    expected.push_back("joystick");
    expected.push_back("focus");
    expected.push_back("safeArea");
    expected.push_back("events");
    ordered_json d = StateDump::Build();
    EXPECT_EQ(Keys(d), expected);
    EXPECT_EQ(d["joystick"], (ordered_json{{"input", {0.0, 0.0}}, {"visible", false}}));
    EXPECT_EQ(d["player"]["state"], "Idle");
    EXPECT_EQ(d["bots"].size(), 4u);
    EXPECT_EQ(d["activity"]["still"], 0);

    // A new level makes new fighters: the sections follow them, in the same places.
    Play();
    Controller().LoseLevel();
    Controller().Restart();
    Step();
    ordered_json again = StateDump::Build();
    EXPECT_EQ(Keys(again), expected);
    EXPECT_EQ(again["player"]["position"], d["player"]["position"]) << "the new player, at the spawn point";
    for (auto& bot : again["bots"]) EXPECT_EQ(bot["alive"], true);
}

TEST_F(DumpTest, ASectionWithNothingToReportIsLeftOutAndKeepsItsPlace) {
    bool ready = false;
    StateDump::Register("first", [] { return ordered_json(1); });
    StateDump::Register("late", [&] { return ready ? ordered_json(2) : ordered_json(ordered_json::value_t::discarded); });
    StateDump::Register("last", [] { return ordered_json(3); });
    ordered_json before = StateDump::Build();
    EXPECT_FALSE(before.contains("late"));
    EXPECT_EQ(before["first"], 1);
    EXPECT_EQ(before["last"], 3);
    ready = true;
    std::vector<std::string> keys = Keys(StateDump::Build());
    auto at = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    ASSERT_LT(at("late"), static_cast<long>(keys.size()));
    EXPECT_LT(at("first"), at("late"));
    EXPECT_LT(at("late"), at("last"));
    // Registered again under the same name, a section stays where it first stood.
    StateDump::Register("first", [] { return ordered_json(4); });
    ordered_json after = StateDump::Build();
    EXPECT_EQ(after["first"], 4);
    keys = Keys(after);
    EXPECT_LT(at("first"), at("late"));
}

}  // namespace
}  // namespace game::test
