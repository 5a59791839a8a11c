#pragma once
// StateDump: each subsystem adds its own section to the end-of-run JSON document of the headless
// game (tests and replays read it). A section is a name and a function that fills it; sections
// are written in the order of their first registration, and a function that returns a discarded
// value (nothing to report yet) leaves its section out of that dump.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/core/GameContext.h"

namespace game {

class StateDump {
public:
    using Writer = DumpWriter;
    static void Register(std::string section, Writer writer);
    static nlohmann::ordered_json Build();
    static void Clear();  // every section gone (a fresh run)

private:
    static std::vector<std::pair<std::string, Writer>>& Sections();
};

}  // namespace game
