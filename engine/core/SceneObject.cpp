/*
 * Keeps the object tree and its flags in step, and turns changes to them into lifecycle calls on
 * the scene. Attach, SetActive and SetEnabled update the data first and then call the scene, but
 * only when it is loaded; before that, or on a template, they stay silent. Active-in-hierarchy is
 * stored on each object, so a change to one flag is pushed down through its children.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(std::string name) : m_Name(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->m_Object = this;
    m_Transform = t.get();
    m_Components.push_back(std::move(t));
}

// The copy has no parent yet, so its own flag alone decides whether it counts as active. It also
// has no Transform: GetTransform is unusable until Attach has received one.
SceneObject::SceneObject(const SceneObject& o, CloneTag)
    : Object(o), m_Name(o.m_Name), m_Tag(o.m_Tag), m_ActiveSelf(o.m_ActiveSelf),
      m_ActiveInHierarchy(o.m_ActiveSelf) {}

SceneObject::~SceneObject() {
    // Children first, then components, so that nothing outlives what it belongs to.
    m_Children.clear();
    m_Components.clear();
}

SceneObject& SceneObject::AddChild(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *child;
    child->m_Parent = this;
    child->m_Scene = m_Scene;
    child->m_ActiveInHierarchy = m_ActiveInHierarchy && child->m_ActiveSelf;
    m_Children.push_back(std::move(child));
    return ref;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    c->m_Object = this;
    if (auto t = dynamic_cast<Transform*>(c.get())) m_Transform = t;
    m_Components.push_back(std::move(c));
    // A remembered "none" for this component's type would otherwise hide it from GetComponent.
    ForgetLookups();
    if (m_Scene && m_Scene->Loaded() && m_ActiveInHierarchy) {
        m_Scene->AwakeComponent(ref);
        // Both flags are read again because Awake may have disabled the component or deactivated
        // the object.
        if (ref.m_Enabled && m_ActiveInHierarchy) m_Scene->EnableComponent(ref);
    }
}

void SceneObject::SetSceneRecursive(Scene* s) {
    m_Scene = s;
    for (auto& c : m_Children) c->SetSceneRecursive(s);
}

// Collects the objects whose state really flipped, parents before children. A child switched off
// by its own flag stays off and is not listed.
void SceneObject::RefreshActiveInHierarchy(bool parentActive, std::vector<SceneObject*>& changed) {
    bool now = parentActive && m_ActiveSelf;
    if (now != m_ActiveInHierarchy) {
        m_ActiveInHierarchy = now;
        changed.push_back(this);
    }
    for (auto& c : m_Children) c->RefreshActiveInHierarchy(now, changed);
}

void SceneObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    std::vector<SceneObject*> changed;
    RefreshActiveInHierarchy(m_Parent ? m_Parent->m_ActiveInHierarchy : true, changed);
    if (!m_Scene || !m_Scene->Loaded() || changed.empty()) return;
    if (active) m_Scene->Activate(changed);
    else m_Scene->Deactivate(changed);
}

// A component leaves its object's list only by being destroyed, so this keeps the lookups true.
Component::~Component() {
    if (m_Object) m_Object->ForgetLookups();
}

Transform& Component::GetTransform() const { return m_Object->GetTransform(); }
const std::string& Component::Tag() const { return m_Object->Tag(); }

bool Component::DestroyRequested() const {
    if (m_DestroyRequested) return true;
    for (const SceneObject* o = m_Object; o; o = o->Parent())
        if (o->DestroyRequested()) return true;
    return false;
}

bool Component::IsActiveAndEnabled() const {
    return m_Enabled && m_Object && m_Object->ActiveInHierarchy() && m_Object->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    Scene* s = m_Object ? m_Object->GetScene() : nullptr;
    if (!s || !s->Loaded() || !m_Awoken || !m_Object->ActiveInHierarchy()) return;
    if (enabled) s->EnableComponent(*this);
    else s->DisableComponent(*this);
}

void Component::StartSequence(Sequence&& seq) {
    Scene* s = m_Object ? m_Object->GetScene() : nullptr;
    // Only the object must be active; a disabled component may still start a sequence. On refusal
    // the caller's Sequence keeps the coroutine and frees it before any of its body has run.
    if (!s || !m_Object->ActiveInHierarchy()) {
        Log::Error("A sequence cannot start on the inactive object \"", m_Object ? m_Object->Name() : "?", "\"");
        return;
    }
    s->StartSequence(*this, std::move(seq));
}

void Component::StopAllSequences() {
    if (Scene* s = m_Object ? m_Object->GetScene() : nullptr) s->KillSequences(*this);
}

}  // namespace engine
