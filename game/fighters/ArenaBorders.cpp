#include "game/fighters/ArenaBorders.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameLog.h"
#include "game/core/IPlayer.h"
#include "game/slicing/SlicedObject.h"

namespace game {

void ArenaBorders::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.GetSceneObject();
    if (!o.CompareTag("Slice")) return;
    IPlayer* fighter = o.GetComponent<IPlayer>();
    if (!fighter || fighter->Falling()) return;  // a prop, or the second touch of a faller
    fighter->SetFalling(true);

    // Every fighter has a body; one without would still be cut, it just cannot drop.
    if (engine::Rigidbody* rb = other.AttachedRigidbody()) {
        rb->SetUseGravity(true);
        rb->SetConstraints(rb->Constraints() & ~engine::RigidbodyConstraints::FreezePositionY);
    }
    ++m_Falls;
    m_Pending.push_back({fighter, o.Name()});
    GameLog::Record("Falling", o.Name());
    StartSequence(Slice(fighter));
}

engine::Sequence ArenaBorders::Slice(engine::Ref<IPlayer> fighter) {
    co_await engine::Seconds(FallDelay);
    std::erase_if(m_Pending, [&](const Pending& p) { return p.Fighter == fighter; });
    IPlayer* f = fighter.Get();
    if (!f) co_return;
    SlicedObject* body = f->Sliced();
    if (!body) co_return;
    // Through the body at waist height, across its own up: level when the fighter is upright.
    engine::Transform& t = body->GetTransform();
    body->Slice(t.Position() + glm::vec3(0, CutHeight, 0), t.Up());
}

std::vector<std::string> ArenaBorders::PendingCuts() const {
    std::vector<std::string> out;
    for (auto& p : m_Pending) out.push_back(p.Name);
    return out;
}

}  // namespace game
