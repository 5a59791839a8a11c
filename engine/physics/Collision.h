#pragma once
// What a contact hook is told. A Collision describes one pair of colliders that began touching
// in the physics step that just ran, seen from the side that receives it: Other is the collider
// on the far side, normals point from Other towards this side (the way this side is pushed).
//
// The pointers are valid for the duration of the hook only (destruction is carried out at the
// end of the frame, so nothing they point to can be freed while the hook runs). Keep a Ref if
// the hook needs the other object later.
#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    glm::vec3 Point{0};       // world space, midway between the two surfaces
    glm::vec3 Normal{0, 1, 0};  // unit, from Other towards this side
    float Separation = 0;     // negative while the shapes overlap
};

struct Collision {
    Collider* Other = nullptr;         // the collider touched
    Collider* ThisCollider = nullptr;  // the receiving side's own collider
    Rigidbody* OtherBody = nullptr;    // the body Other belongs to, if any
    std::vector<ContactPoint> Contacts;
    // Velocity of Other minus velocity of this side, as they were before the step resolved the
    // impact; its length is the closing speed.
    glm::vec3 RelativeVelocity{0};

    SceneObject& OtherObject() const;
};

// Result of Physics::Raycast.
struct RaycastHit {
    Collider* Hit = nullptr;  // valid until the end of the frame
    glm::vec3 Point{0};
    glm::vec3 Normal{0};
    float Distance = 0;
};

}  // namespace engine
