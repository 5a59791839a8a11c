#include "game/slicing/PeopleSlicedObject.h"

#include "engine/core/Random.h"
#include "game/core/CollectionsExtensions.h"
#include "game/slicing/ParticlesPool.h"

namespace game {

namespace {

template <class Burst, class Stain>
void Bleed(glm::vec3 p) {
    Burst::Instance()->Play({p.x, PeopleSlicedObject::BurstHeight, p.z});
    Stain::Instance()->Play({p.x, PeopleSlicedObject::FloorStainHeight, p.z});
}

}  // namespace

void PeopleSlicedObject::Start() {
    SlicedObject::Start();
    // Chosen once per body: a later skin change re-reads the mesh but keeps this colour.
    m_Current = CollectionsExtensions::Random(m_FleshPresets);
    SlicedMaterial = m_Current.Material;
}

glm::vec3 PeopleSlicedObject::Torque() const {
    return engine::Random::Value() * GetTransform().Right() * PushStrength;
}

void PeopleSlicedObject::OnSliced() {
    // The listeners end the fighter first; the blood follows.
    SlicedObject::OnSliced();
    glm::vec3 p = GetTransform().Position();
    switch (m_Current.Color) {
        case FleshColor::Pink: Bleed<PinkBloodExplosion, PinkFloorBloodPool>(p); break;
        case FleshColor::DarkBlue: Bleed<DarkBlueBloodExplosion, DarkBlueFloorBloodPool>(p); break;
        case FleshColor::LightBlue: Bleed<LightBlueBloodExplosion, LightBlueFloorBloodPool>(p); break;
        case FleshColor::Purple: Bleed<PurpleBloodExplosion, PurpleFloorBloodPool>(p); break;
        case FleshColor::Green: Bleed<GreenBloodExplosion, GreenFloorBloodPool>(p); break;
        case FleshColor::Yellow: Bleed<YellowBloodExplosion, YellowFloorBloodPool>(p); break;
        default: break;  // an unknown colour shows no blood; the event has been raised
    }
}

}  // namespace game
