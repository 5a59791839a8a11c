#pragma once
// The simulation trace: one line per frame with every number the next frame is computed from
// that differs between two builds first (every simulated body's position, rotation, velocity and
// spin, each fighter's yaw, the random generator's next value), each float as its bits in hex,
// so that two runs of one script, natively and in the page, can be held against each other line
// by line and the first differing value found.
#include <string>

namespace engine { class Scene; }

namespace game::SimTrace {

// The line for the frame just run (no newline): "F <frame> rng <hex> b <name> <13 floats> ...
// y <name> <yaw> ...".
std::string Line(const engine::Scene& scene, long long frame);

}  // namespace game::SimTrace
