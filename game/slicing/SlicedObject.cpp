#include "game/slicing/SlicedObject.h"

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "engine/slicing/MeshSlicer.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/core/IPlayer.h"
#include "game/services/AudioSystem.h"
#include "game/slicing/ParticlesPool.h"

namespace game {

namespace {

// The two halves meet face to face along the cut. Colliders that touch there from the first step
// would be pushed apart by the solver as if they had crashed into each other, and the halves
// would fly off far harder than their push. So each half's collider stops a little short of the
// cut: points on the cut move into their own half (the mesh itself is left exactly as cut).
constexpr float CutClearance = 0.01f;

std::vector<glm::vec3> HullClearOfCut(const engine::Mesh& hull, const glm::mat4& localToWorld, glm::vec3 planePoint,
                                      glm::vec3 intoHalf, size_t maxPoints) {
    std::vector<glm::vec3> points = engine::SimplifiedHullPoints(hull, maxPoints);
    glm::mat4 worldToLocal = glm::inverse(localToWorld);
    for (auto& p : points) {
        glm::vec3 w = glm::vec3(localToWorld * glm::vec4(p, 1));
        float d = glm::dot(w - planePoint, intoHalf);
        if (d < CutClearance) p = glm::vec3(worldToLocal * glm::vec4(w + intoHalf * (CutClearance - d), 1));
    }
    return points;
}

// A capsule along the longest side of the half's box, as long as that side, so a half lies on
// the floor the way its shape suggests instead of balancing on a pole of fixed length.
void FitCapsule(engine::CapsuleCollider& c, const engine::Mesh& hull, float radius) {
    glm::vec3 lo, hi;
    hull.Bounds(lo, hi);
    glm::vec3 size = hi - lo;
    int axis = 1;
    if (size.x > size[axis]) axis = 0;
    if (size.z > size[axis]) axis = 2;
    c.SetRadius(radius);
    c.SetDirection(axis);
    // Short of both ends by the cut clearance, so the two halves' capsules do not start touching.
    c.SetHeight(std::max(size[axis] - 2 * CutClearance, 2 * radius));
    c.SetCenter((lo + hi) * 0.5f);
}

// The half: renders its side with the cut object's materials plus the cut face (the slicer puts
// the cut face last), posed as the cut object is, under the level root.
engine::SceneObject& CreateHalf(const std::string& name, const engine::MeshPtr& hull,
                                const engine::Transform& cut, const std::vector<engine::MaterialPtr>& materials,
                                size_t inputSubMeshes, const engine::MaterialPtr& cutFace, engine::Transform* parent) {
    engine::Scene& scene = *engine::Scene::Current();
    engine::SceneObject& half = scene.CreateObject(name, parent ? &parent->GetSceneObject() : nullptr);
    half.GetTransform().SetLocalPosition(cut.LocalPosition());
    half.GetTransform().SetLocalRotation(cut.LocalRotation());
    half.GetTransform().SetLocalScale(cut.LocalScale());
    half.AddComponent<engine::MeshFilter>().SharedMesh = hull;
    auto& r = half.AddComponent<engine::MeshRenderer>();
    r.Materials = materials;
    r.Materials.resize(inputSubMeshes);
    r.Materials.push_back(cutFace);
    return half;
}

engine::Sequence DisableParts(engine::Ref<engine::SceneObject> top, engine::Ref<engine::SceneObject> bottom) {
    co_await engine::Seconds(SlicedObject::HalvesLifetime);
    if (!top || !bottom) co_return;  // a new level was set up meanwhile: its root took them
    PoofPool::Instance()->Play(top->GetTransform().Position());
    PoofPool::Instance()->Play(bottom->GetTransform().Position());
    top->SetActive(false);
    bottom->SetActive(false);
}

}  // namespace

void SlicedObject::Start() {
    SlicedMaterial = m_SlicedMaterial;
    UpdateMesh();
}

void SlicedObject::UpdateMesh() {
    if (m_IsSkinnedMesh) {
        // Hidden skin variants are inactive, so the renderer found is the one on show.
        auto* skinned = GetComponentInChildren<engine::SkinnedMeshRenderer>();
        m_Mesh = skinned ? skinned->SharedMesh : nullptr;
        m_Materials = skinned ? skinned->Materials : std::vector<engine::MaterialPtr>{};
    } else {
        auto* filter = GetComponent<engine::MeshFilter>();
        auto* renderer = GetComponent<engine::MeshRenderer>();
        m_Mesh = filter ? filter->SharedMesh : nullptr;
        m_Materials = renderer ? renderer->Materials : std::vector<engine::MaterialPtr>{};
    }
}

glm::vec3 SlicedObject::Torque() const { return engine::Random::Value() * glm::vec3(1) * PushStrength; }

void SlicedObject::OnSliced() { Sliced.Raise(); }

bool SlicedObject::Slice(glm::vec3 pos, glm::vec3 dir) {
    // Nothing to cut before the first frame has looked the mesh up: count it as a miss.
    if (!m_Mesh) return false;
    engine::Transform& self = GetTransform();
    auto cut = engine::Slice(*m_Mesh, self.LocalToWorld(), {pos, dir});  // a zero dir is a miss
    if (!cut) return false;

    engine::Transform* root = LevelsSystem::Instance()->GlobalRoot();
    const std::string& name = GetSceneObject().Name();
    size_t subMeshes = m_Mesh->SubMeshes.size();
    engine::SceneObject& top = CreateHalf(name + " (top)", cut->Upper, self, m_Materials, subMeshes, SlicedMaterial, root);
    engine::SceneObject& bottom = CreateHalf(name + " (bottom)", cut->Lower, self, m_Materials, subMeshes, SlicedMaterial, root);
    engine::SceneObject* halves[2] = {&top, &bottom};
    const engine::MeshPtr hulls[2] = {cut->Upper, cut->Lower};

    glm::vec3 normal = glm::normalize(dir);
    const glm::vec3 intoHalf[2] = {normal, -normal};
    glm::mat4 localToWorld = self.LocalToWorld();
    for (int i = 0; i < 2; ++i) {
        engine::Collider* collider = nullptr;
        if (m_ColliderType == ColliderType::Mesh) {
            auto& hull = halves[i]->AddComponent<engine::MeshCollider>();
            hull.SetConvexPoints(HullClearOfCut(*hulls[i], localToWorld, pos, intoHalf[i], HalfHullPoints));
            collider = &hull;
        } else {
            auto& capsule = halves[i]->AddComponent<engine::CapsuleCollider>();
            FitCapsule(capsule, *hulls[i], CapsuleRadius);
            collider = &capsule;
        }
        collider->SetLayer(m_HalfLayer);
    }
    engine::Rigidbody* bodies[2];
    for (int i = 0; i < 2; ++i) bodies[i] = &halves[i]->AddComponent<engine::Rigidbody>();
    for (auto* b : bodies) b->AddRelativeForce(engine::Random::Value() * glm::vec3(1) * PushStrength, engine::ForceMode::Force);
    for (auto* b : bodies) b->AddRelativeTorque(Torque(), engine::ForceMode::Force);

    m_Halves.emplace_back(&top);
    m_Halves.emplace_back(&bottom);

    ++m_Cuts;
    GetSceneObject().SetActive(false);
    LevelsSystem::Instance()->StartSequence(DisableParts(&top, &bottom));
    GameLog::Record("Sliced", name);
    if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayCut();
    OnSliced();
    return true;
}

int SlicedObject::HalvesOnShow() const {
    int n = 0;
    for (auto& h : m_Halves)
        if (h && h->ActiveInHierarchy()) ++n;
    return n;
}

int SlicedObject::LiveHalves() {
    std::vector<SlicedObject*> all;  // inactive ones too: a cut object is switched off
    if (engine::Scene* scene = engine::Scene::Current())
        scene->Walk([&](engine::SceneObject& o) { o.GetComponents(all); });
    int n = 0;
    for (SlicedObject* s : all) n += s->HalvesOnShow();
    return n;
}

}  // namespace game
