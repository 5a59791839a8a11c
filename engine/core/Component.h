#pragma once
// Component: a piece of behaviour on a SceneObject. The scene calls its hooks:
//   Awake            when created: the object is active in the scene (scene load, Instantiate,
//                    AddComponent, or the first activation of an object that started inactive)
//   OnEnable/OnDisable  when it starts or stops taking part (enabled flag and object activity)
//   Start            once, before its first Update/FixedUpdate, while enabled and active
//   Update, LateUpdate, FixedUpdate   every frame / after every frame / every physics step
//   OnDestroy        when it is actually destroyed (end of the frame of the request)
//   OnApplicationPause(paused), OnApplicationQuit
//   OnTriggerEnter, OnCollisionEnter, OnParticleSystemStopped   fed by physics and effects
//   OnDestroyRequested   for host layers: at the destruction request, before OnDisable/OnDestroy
// No hook runs while the component is disabled or its object inactive in the hierarchy, except
// Awake/OnDestroy as stated. Awake order across a batch: ExecutionOrder(), lower first, then
// scene order.
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Sequence;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), m_Enabled(o.m_Enabled) {}
    ~Component() override;

    SceneObject& GetSceneObject() const { return *m_Object; }
    Transform& GetTransform() const;
    const std::string& Tag() const;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy: the state in which hooks run.
    bool IsActiveAndEnabled() const;
    // Its destruction, or its object's or an ancestor's, has been requested this frame.
    bool DestroyRequested() const;
    // Its first-frame hook (Start) has run.
    bool Started() const { return m_Started; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Runs the sequence's first step now; it then resumes on later frames until it ends, the
    // owner's object is deactivated or the owner destroyed.
    void StartSequence(Sequence&& s);
    void StopAllSequences();

    virtual int ExecutionOrder() const { return 0; }
    // Makes a copy for Instantiate: components are plain copyable data plus behaviour.
    virtual std::unique_ptr<Component> Clone() const = 0;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The base versions tell the scene that the type has no such hook, so it stops calling them.
    virtual void Update() { m_Hooks &= ~HookUpdate; }
    virtual void LateUpdate() { m_Hooks &= ~HookLateUpdate; }
    virtual void FixedUpdate() { m_Hooks &= ~HookFixedUpdate; }
    virtual void OnDestroy() {}

public:
    // Called by the host layers (application, physics, effects); public so that they can reach them.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnParticleSystemStopped() {}
    // The moment Destroy() is asked for this component, its object or an ancestor: host layers
    // let go of it here (physics takes it out of the simulation), so a dying object takes no
    // further part in the frame's physics while its hooks still wait for the frame's end.
    virtual void OnDestroyRequested() {}

private:
    friend class Scene;
    friend class SceneObject;
    enum : uint8_t { HookUpdate = 1, HookLateUpdate = 2, HookFixedUpdate = 4 };
    SceneObject* m_Object = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool m_DestroyRequested = false;
    uint8_t m_Hooks = HookUpdate | HookLateUpdate | HookFixedUpdate;
    int32_t m_ListIndex[3] = {-1, -1, -1};
};

// Gives a concrete component its Clone: copy construction, with Refs remapped by the scene.
template <class Derived, class Base = Component>
class ComponentT : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
