/*
 * Builds the frame's line in one walk over the active objects. Body records go straight into the
 * line, while fighter yaws collect in a second string that is appended last, so all the bodies
 * come before the yaws.
 */
#include "game/diagnostics/SimTrace.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/Player.h"

namespace game::SimTrace {

namespace {

// Copies the raw bits, so values that would print alike in decimals still differ: 1.0f gives "
// 3f800000". The space, 8 digits and terminator take 10 of the 12 bytes.
void Bits(std::string& out, float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    char buf[12];
    std::snprintf(buf, sizeof buf, " %08" PRIx32, b);
    out += buf;
}

void Name(std::string& out, const engine::SceneObject& o) {
    out += ' ';
    for (char c : o.Name()) out += (c == ' ' || c == '\n') ? '_' : c;  // one token
}

}  // namespace

std::string Line(const engine::Scene& scene, long long frame) {
    std::string out = "F " + std::to_string(frame);
    char rng[24];
    std::snprintf(rng, sizeof rng, " rng %016" PRIx64, engine::Random::Peek());
    out += rng;
    std::string yaws;
    scene.Walk([&](engine::SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        const engine::Transform& t = o.GetTransform();
        if (const engine::Rigidbody* b = o.GetComponent<engine::Rigidbody>()) {
            out += " b";
            Name(out, o);
            const glm::vec3 p = t.Position(), v = b->Velocity(), w = b->AngularVelocity();
            const glm::quat q = t.Rotation();
            // The order is fixed: position 3, quaternion 4 with w last, velocity 3, spin 3, which
            // makes 13.
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) Bits(out, f);
        }
        if (o.GetComponent<Player>() || o.GetComponent<Enemy>()) {
            yaws += " y";
            Name(yaws, o);
            Bits(yaws, t.EulerAngles().y);
        }
    });
    return out + yaws;
}

}  // namespace game::SimTrace
