#pragma once
// SceneObject: a named, tagged node of the scene tree. It owns its components (the Transform
// first) and its children. Active-in-hierarchy is its own flag and all its parents'.
// Objects outside the scene (templates) are inert: no hook runs on them until instantiated.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

namespace detail {
// One address per type: the key of a type's entry in an object's lookup cache.
template <class T> inline const char TypeKey = 0;
template <class T> inline const char CountKey = 0;  // ComponentCount's answers
}  // namespace detail

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string t) { m_Tag = std::move(t); }
    bool CompareTag(const std::string& t) const { return m_Tag == t; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    bool SurvivesSceneLoads() const { return m_SurvivesSceneLoads; }
    void MarkSurviveSceneLoads() { m_SurvivesSceneLoads = true; }
    bool IsTemplate() const { return m_Scene == nullptr; }
    bool DestroyRequested() const { return m_DestroyRequested; }

    Transform& GetTransform() const { return *m_Transform; }
    SceneObject* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return m_Children; }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // Adds a child object (created here, owned by this object). In a loaded scene its hooks run
    // when components are added to it, as for any object entering the scene.
    SceneObject& AddChild(std::string name);

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // The first component that is a T. Answers are remembered per type (found or not) until the
    // object gains or loses a component, so a repeated lookup is a short scan of pointers rather
    // than a dynamic_cast over every component.
    template <class T> T* GetComponent() const {
        const void* key = &detail::TypeKey<T>;
        for (const Lookup& e : m_Lookup)
            if (e.Key == key) return static_cast<T*>(e.Found);
        T* found = nullptr;
        for (auto& c : m_Components)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        m_Lookup.push_back({key, static_cast<void*>(found)});
        return found;
    }
    // How many components are a T, remembered as GetComponent's answers are.
    template <class T> size_t ComponentCount() const {
        const void* key = &detail::CountKey<T>;
        for (const Lookup& e : m_Lookup)
            if (e.Key == key) return reinterpret_cast<uintptr_t>(e.Found);
        size_t n = 0;
        for (auto& c : m_Components) n += dynamic_cast<T*>(c.get()) != nullptr;
        m_Lookup.push_back({key, reinterpret_cast<void*>(static_cast<uintptr_t>(n))});
        return n;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_Components)
            if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Depth first, this object first. Inactive descendants are skipped unless asked for.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy && m_Scene) return nullptr;
        if (auto t = GetComponent<T>()) return t;
        for (auto& ch : m_Children) {
            if (!includeInactive && !ch->m_ActiveSelf) continue;
            if (auto t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveSelf) return;
        GetComponents<T>(out);
        for (auto& ch : m_Children) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_Parent)
            if (auto t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    Scene* GetScene() const { return m_Scene; }

private:
    struct CloneTag {};
    // Copies name, tag and flags (not components or children) inside a clone scope.
    SceneObject(const SceneObject& o, CloneTag);
    friend class Scene;
    friend class Transform;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    // Every change to m_Components calls this (Attach, a component's destructor).
    void ForgetLookups() const { m_Lookup.clear(); }
    void SetSceneRecursive(Scene* s);
    void RefreshActiveInHierarchy(bool parentActive, std::vector<SceneObject*>& changed);

    std::string m_Name;
    std::string m_Tag = "Untagged";
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_SurvivesSceneLoads = false;
    bool m_DestroyRequested = false;
    Scene* m_Scene = nullptr;
    SceneObject* m_Parent = nullptr;
    Transform* m_Transform = nullptr;
    struct Lookup {
        const void* Key;
        void* Found;  // the T* of the type keyed, or null: the object has none (a count for CountKey)
    };
    mutable std::vector<Lookup> m_Lookup;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<SceneObject>> m_Children;
};

template <class T> T* Component::GetComponent() const { return m_Object->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return m_Object->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return m_Object->GetComponentInParent<T>(); }

}  // namespace engine
