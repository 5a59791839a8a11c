#pragma once
// ObjectPool<T, TSelf>: a scene-wide service that hands out and takes back instances of one
// pooled component so that things which come and go many times a level (saws, markers, coin
// icons, effects) are not cloned and destroyed each time.
//
// Invariants:
//   - every idle instance (in m_Objects) is inactive and, as far as the pool put it there, a
//     child of the pool's object;
//   - the pool remembers nothing about what it handed out: an instance never returned, or
//     destroyed with whatever it was re-parented to, is simply gone; the pool never shrinks;
//   - last in, first out; Pop and Push work at the end of the list, so neither clones unless
//     the pool is empty (then Pop clones exactly one).
// TSelf is the concrete pool: the Singleton slot is per concrete type, so every pool is its own
// service.
#include <glm/glm.hpp>

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "game/core/Singleton.h"

namespace game {

template <class T, class TSelf>
class ObjectPool : public Singleton<TSelf> {
public:
    // Configured in the scene: the template every instance is cloned from, and how many
    // instances the pool makes at creation (0 or less makes none).
    engine::Ref<T> m_Prefab;
    int m_StartCapacity = 0;

    // Hands out an idle instance placed at `position` (world); it stays a child of the pool
    // until the caller re-parents it. Never returns null while m_Prefab is set.
    T* Pop(glm::vec3 position, bool activate = true) {
        if (m_Objects.empty()) Create(1);
        return Get(static_cast<int>(m_Objects.size()) - 1, position, activate);
    }

    // Takes an instance back: inactive, under the pool, its world pose unchanged. Each caller
    // returns an instance once; the pool does not check.
    void Push(T* instance) {
        m_Objects.emplace_back(instance);
        instance->GetSceneObject().SetActive(false);
        instance->GetTransform().SetParent(&this->GetTransform(), true);
    }

    // Idle instances, for diagnostics and tests.
    size_t IdleCount() const { return m_Objects.size(); }

protected:
    void OnAwake() override { Create(m_StartCapacity); }

    // Replaces every idle instance with fresh clones.
    void Recreate() {
        for (auto& o : m_Objects)
            if (T* t = o.Get()) engine::Destroy(t->GetSceneObject());
        m_Objects.clear();
        Create(m_StartCapacity);
    }

private:
    void Create(int count) {
        for (int i = 0; i < count; ++i) {
            T& clone = engine::Instantiate(*m_Prefab, glm::vec3(0), glm::quat(1, 0, 0, 0), &this->GetTransform());
            clone.GetSceneObject().SetActive(false);
            m_Objects.emplace_back(&clone);
        }
    }

    T* Get(int index, glm::vec3 pos, bool activate) {
        T* t = m_Objects[static_cast<size_t>(index)].Get();
        m_Objects.erase(m_Objects.begin() + index);
        t->GetTransform().SetPosition(pos);
        if (activate) t->GetSceneObject().SetActive(true);
        return t;
    }

    std::vector<engine::Ref<T>> m_Objects;
};

}  // namespace game
