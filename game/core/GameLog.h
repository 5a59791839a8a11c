#pragma once
// GameLog: the ordered record of the game's notable events (level flow, kills, pickups), kept
// for the headless dump, replays and tests. One entry per raise; the log is the run's
// (GameContext).
//
// It grows with every event, some thirty a level, so a long session in the window that writes
// no dump switches it off (SetKeeping(false)); nothing in the game reads it back.
#include <string>
#include <vector>

namespace game {

struct GameLogEntry {
    long long Frame;
    std::string Name;
    std::string Detail;  // e.g. the name of what was cut; empty when the event has none
};

class GameLog {
public:
    static void Record(std::string name, std::string detail = {});
    static const std::vector<GameLogEntry>& Entries();
    static void Clear();
    // Whether Record keeps entries (on from the start of a run).
    static void SetKeeping(bool keep);
    static bool Keeping();
};

}  // namespace game
