/*
 * Drives the lifecycle of a tree of objects: creation hooks, per-frame hooks, coroutine sequences,
 * system phases and deferred destruction. Objects enter through CreateObject or Adopt, Activate
 * wakes their components, and Register puts them in the hook lists and the pending-start list that
 * Frame works through. Hooks may call back into the scene at nearly any point, so most passes walk
 * by index or over a gathered list of Refs. Removal is split the same way: entries are nulled or
 * marked dead during a pass, then swept at a fixed point. Frame loads the scene on its first call
 * if Load has not run.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"

namespace engine {

int detail::NewSystemSlot() {
    // The counter is shared by all scenes, so a system type keeps one slot number for the whole
    // run. Numbers start at 0 and are not reused.
    static int next = 0;
    return next++;
}

Scene::Scene() {
    // The previous scene must be destroyed before the next is made, since the current-scene
    // pointer holds only one.
    assert(!Run().Objects.Current && "there is one scene");
    Run().Objects.Current = this;
    Time::Reset();
}

Scene::~Scene() {
    // Sequence frames go first, while the objects their locals may refer to still exist. The scene
    // calls no OnDisable or OnDestroy here.
    for (auto& r : m_Sequences)
        if (r.Handle) r.Handle.destroy();
    m_Sequences.clear();
    m_Roots.clear();
    m_Templates.clear();
    // Systems last, newest first: objects leaving above may still have called on them.
    m_Retired.clear();
    while (!m_Systems.empty()) {
        // The slot is nulled before the system is freed, so System<T>() returns null for one being
        // destroyed while older systems can still be found. The entry is already empty if the
        // system was removed earlier in the frame.
        if (m_Systems.back()) m_Slots[static_cast<size_t>(m_SlotOf.back())] = nullptr;
        m_Systems.pop_back();
        m_SlotOf.pop_back();
    }
    // Cleared last, so that destructors run above can still reach this scene through
    // Scene::Current().
    if (Run().Objects.Current == this) Run().Objects.Current = nullptr;
}

void Scene::Own(std::unique_ptr<SceneSystem> s, int slot) {
    if (!s) return;
    const size_t i = static_cast<size_t>(slot);
    // Slots are indexed by type number, not by order of adding. Adding a system with slot 3 to an
    // empty table makes four entries, the first three null.
    if (m_Slots.size() <= i) m_Slots.resize(i + 1, nullptr);
    assert(!m_Slots[i] && "one system of a type per scene");
    m_Slots[i] = s.get();
    m_Systems.push_back(std::move(s));
    // m_SlotOf runs parallel to m_Systems: whatever adds, moves or drops an entry in one must do
    // the same in the other.
    m_SlotOf.push_back(slot);
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    if (parent) {
        SceneObject& c = parent->AddChild(std::move(name));
        return c;
    }
    auto o = std::make_unique<SceneObject>(std::move(name));
    // Setting the scene pointer is what sets a root apart from a template, whose pointer stays
    // null.
    o->m_Scene = this;
    SceneObject& ref = *o;
    m_Roots.push_back(std::move(o));
    return ref;
}

SceneObject& Scene::CreateTemplate(std::string name) {
    // Walk does not visit m_Templates, so Load, the find functions and application events pass
    // templates by. The returned reference survives growth of the vector, because the vector holds
    // pointers.
    m_Templates.push_back(std::make_unique<SceneObject>(std::move(name)));
    return *m_Templates.back();
}

// Visits parents before children. The callback must not add or remove roots, or siblings of the
// object it is given, because those vectors are being iterated; callers that run hooks gather
// their targets first.
void Scene::Walk(const std::function<void(SceneObject&)>& f) const {
    std::function<void(SceneObject&)> rec = [&](SceneObject& o) {
        f(o);
        for (auto& c : o.Children()) rec(*c);
    };
    for (auto& r : m_Roots) rec(*r);
}

void Scene::Load() {
    // Set before any hook runs: the list below is gathered once, so an object added by an Awake
    // must already count as entering a loaded scene to get its own hooks.
    m_Loaded = true;
    std::vector<SceneObject*> all;
    Walk([&](SceneObject& o) { if (o.ActiveInHierarchy()) all.push_back(&o); });
    Activate(all);
}

// ---- lifecycle --------------------------------------------------------------------------

uint8_t Scene::HookBit(int list) {
    switch (list) {
        case UpdateList: return Component::HookUpdate;
        case LateUpdateList: return Component::HookLateUpdate;
        // Stands for FixedUpdateList. A new list needs its own case here, or it would be filled by
        // the fixed-update bit.
        default: return Component::HookFixedUpdate;
    }
}

void Scene::Register(Component& c) {
    for (int l = 0; l < HookListCount; ++l) {
        // An index of -1 means not listed. The test keeps a component from being entered twice and
        // so called twice a frame.
        if ((c.m_Hooks & HookBit(l)) && c.m_ListIndex[l] < 0) {
            c.m_ListIndex[l] = static_cast<int32_t>(m_Lists[l].size());
            m_Lists[l].push_back(&c);
        }
    }
    m_PendingStart.emplace_back(&c);
}

void Scene::Unregister(Component& c) {
    for (int l = 0; l < HookListCount; ++l)
        if (c.m_ListIndex[l] >= 0) {
            // Nulled rather than erased, since CallHookList may be walking this list by index;
            // Compact closes the gap later.
            m_Lists[l][c.m_ListIndex[l]] = nullptr;
            c.m_ListIndex[l] = -1;
            m_ListsDirty = true;
        }
}

void Scene::AwakeComponent(Component& c) {
    // The flag is set before the hook, so Awake runs once even if it leads back here. It does not
    // depend on m_Enabled: a disabled component on an active object is still awoken.
    if (c.m_Awoken || c.m_DestroyRequested) return;
    c.m_Awoken = true;
    Register(c);
    c.Awake();
}

void Scene::EnableComponent(Component& c) {
    // m_EnabledCalled keeps OnEnable and OnDisable strictly alternating, whichever route asks for
    // them. A component that has not been awoken is refused, so OnEnable cannot come before Awake.
    if (c.m_EnabledCalled || !c.m_Awoken || !c.m_Enabled || !c.m_Object->ActiveInHierarchy()) return;
    c.m_EnabledCalled = true;
    c.OnEnable();
}

void Scene::DisableComponent(Component& c) {
    if (!c.m_EnabledCalled) return;
    c.m_EnabledCalled = false;
    c.OnDisable();
}

void Scene::Activate(const std::vector<SceneObject*>& objects) {
    std::vector<Ref<Component>> fresh, known;
    for (SceneObject* o : objects)
        for (auto& c : o->Components()) {
            // Transforms get no lifecycle hooks. The others are split into those never awoken,
            // which need Awake and then OnEnable, and those coming back, which need only OnEnable.
            if (dynamic_cast<Transform*>(c.get())) continue;
            (c->m_Awoken ? known : fresh).emplace_back(c.get());
        }
    // The sort is stable, so equal orders keep the gathered order: 5, -1, 5 becomes -1, then the
    // first 5, then the second. Only first-time components are sorted.
    std::stable_sort(fresh.begin(), fresh.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        return a->ExecutionOrder() < b->ExecutionOrder();
    });
    // A hook may deactivate or destroy what comes later in the batch; re-test before each call.
    for (auto& r : fresh) {
        Component* c = r.Get();
        if (!c || !c->m_Object->ActiveInHierarchy()) continue;
        AwakeComponent(*c);
        // Each component gets its OnEnable straight after its own Awake, before the next one's
        // Awake. The object is tested again because that Awake may have deactivated it.
        if (c->m_Object->ActiveInHierarchy()) EnableComponent(*c);
    }
    for (auto& r : known)
        if (Component* c = r.Get(); c && c->m_Object->ActiveInHierarchy()) EnableComponent(*c);
}

void Scene::Deactivate(const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects)
        for (auto& c : o->Components()) {
            // Deactivation ends sequences for good; a later activation does not bring them back.
            // The activity test below is repeated because an earlier OnDisable may have switched
            // the object on again.
            KillSequences(*c);
            if (!o->ActiveInHierarchy()) DisableComponent(*c);
        }
}

// ---- destruction ------------------------------------------------------------------------

void Scene::Destroy(SceneObject& o) {
    if (o.m_DestroyRequested) return;
    // Marks the request so that a repeated one does nothing. The object stays allocated until
    // ProcessDestroyQueue, so references to it hold for the rest of the frame's hooks.
    o.m_DestroyRequested = true;
    m_DestroyObjects.emplace_back(&o);
    // Gathered first: a handler may request more destruction (or create objects) as it runs.
    std::vector<Ref<Component>> dying;
    std::function<void(SceneObject&)> rec = [&](SceneObject& s) {
        for (auto& c : s.m_Components) dying.emplace_back(c.get());
        for (auto& ch : s.m_Children) rec(*ch);
    };
    rec(o);
    for (auto& r : dying)
        if (Component* c = r.Get()) c->OnDestroyRequested();
}

void Scene::Destroy(Component& c) {
    if (c.m_DestroyRequested) return;
    if (dynamic_cast<Transform*>(&c)) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    c.m_DestroyRequested = true;
    m_DestroyComponents.emplace_back(&c);
    c.OnDestroyRequested();
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject& o) {
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& v) -> std::unique_ptr<SceneObject> {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == &o) {
                auto p = std::move(*it);
                v.erase(it);
                return p;
            }
        return nullptr;
    };
    // The owner is found by searching the parent's children, or the roots and then the templates.
    // The object's scene pointer is left alone, which lets Adopt tell a move within the scene from
    // an entry into it.
    std::unique_ptr<SceneObject> p = o.m_Parent ? take(o.m_Parent->m_Children) : take(m_Roots);
    if (!p && !o.m_Parent) p = take(m_Templates);
    assert(p && "object not found where its parent says");
    o.m_Parent = nullptr;
    return p;
}

void Scene::Adopt(std::unique_ptr<SceneObject> o, SceneObject* parent) {
    SceneObject& ref = *o;
    Scene* before = ref.m_Scene;
    ref.m_Parent = parent;
    // A parent that is itself a template has no scene, so what is placed under it becomes inert
    // too and returns below without hooks.
    Scene* after = parent ? parent->m_Scene : this;
    if (parent) parent->m_Children.push_back(std::move(o));
    else if (after) m_Roots.push_back(std::move(o));
    else m_Templates.push_back(std::move(o));
    ref.SetSceneRecursive(after);
    std::vector<SceneObject*> changed;
    bool parentActive = parent ? parent->m_ActiveInHierarchy : true;
    ref.RefreshActiveInHierarchy(parentActive, changed);
    // Before Load nothing runs here; Load gathers the object later.
    if (!after || !m_Loaded) return;
    if (!before) {
        // Entering the scene: everything active below runs its creation hooks.
        std::vector<SceneObject*> all;
        std::function<void(SceneObject&)> rec = [&](SceneObject& s) {
            // Nothing below an inactive object can be active in the hierarchy, so the branch ends
            // here.
            if (!s.m_ActiveInHierarchy) return;
            all.push_back(&s);
            for (auto& c : s.m_Children) rec(*c);
        };
        rec(ref);
        Activate(all);
        return;
    }
    // A move that leaves activity as it was, such as from one active parent to another, runs no
    // hooks. Otherwise the new state of the moved root tells which way the change went.
    if (changed.empty()) return;
    if (ref.m_ActiveInHierarchy) Activate(changed);
    else Deactivate(changed);
}

void Scene::DestroyNow(SceneObject& o) {
    // Hooks first for the whole subtree (parents before children), then free it in one go.
    std::vector<SceneObject*> subtree;
    std::function<void(SceneObject&)> rec = [&](SceneObject& s) {
        subtree.push_back(&s);
        for (auto& c : s.m_Children) rec(*c);
    };
    rec(o);
    for (SceneObject* s : subtree)
        for (auto& c : s->Components()) {
            // Set up front so that a hook which asks to destroy one of these components again is
            // ignored, and AwakeComponent refuses to wake it.
            c->m_DestroyRequested = true;
            KillSequences(*c);
            DisableComponent(*c);
        }
    // A second pass, so every component in the subtree is disabled before the first OnDestroy, and
    // each OnDestroy still finds the others allocated. Components never awoken get no OnDestroy.
    for (SceneObject* s : subtree)
        for (auto& c : s->Components()) {
            Unregister(*c);
            if (c->m_Awoken) c->OnDestroy();
        }
    Detach(o);  // the returned owner frees the subtree here
}

void Scene::ProcessDestroyQueue() {
    // OnDestroy may request more destruction; it is carried out in this same pass.
    for (int guard = 0; guard < 64 && (!m_DestroyComponents.empty() || !m_DestroyObjects.empty()); ++guard) {
        // The queue is moved out, so requests made by hooks land in the emptied member and are
        // taken up by the next round. After 64 rounds the rest stays queued for the next frame.
        auto comps = std::move(m_DestroyComponents);
        m_DestroyComponents.clear();
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c) continue;
            SceneObject* o = c->m_Object;
            KillSequences(*c);
            DisableComponent(*c);
            Unregister(*c);
            if (c->m_Awoken) c->OnDestroy();
            // Looked up by pointer after OnDestroy, since that hook may have changed the component
            // list.
            auto& v = o->m_Components;
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it->get() == c) { v.erase(it); break; }
        }
        auto objs = std::move(m_DestroyObjects);
        m_DestroyObjects.clear();
        // If a parent and its child were both requested and the parent comes first, the child is
        // freed with it and its Ref then yields null.
        for (auto& r : objs)
            if (SceneObject* o = r.Get()) DestroyNow(*o);
    }
}

// ---- sequences --------------------------------------------------------------------------

void Scene::StartSequence(Component& owner, Sequence&& s) {
    Sequence::Handle h = s.Release();
    if (!h) return;
    // The scene now owns the coroutine frame and must destroy it. The sequence runs at once, on
    // the caller's stack, up to its first wait.
    m_Sequences.push_back(Running{h, &owner});
    Resume(m_Sequences.size() - 1);
}

void Scene::Resume(size_t index) {
    Running& r = m_Sequences[index];
    r.Executing = true;
    // Copied out because a sequence started during the resume may reallocate m_Sequences and leave
    // r dangling.
    Sequence::Handle h = r.Handle;
    // Drops the condition of the wait just ended. NextFrame and Seconds do not touch WakeWhen, so
    // an old condition would otherwise hold up their waits as well.
    h.promise().WakeWhen = nullptr;
    h.resume();
    // The vector may have grown during the resume; find the entry again by handle.
    for (auto& e : m_Sequences)
        if (e.Handle == h) {
            e.Executing = false;
            if (h.done()) e.Dead = true;
            break;
        }
}

void Scene::KillSequences(Component& owner) {
    for (auto& r : m_Sequences)
        if (r.Owner == &owner) r.Dead = true;
}

void Scene::ResumeSequences() {
    size_t n = m_Sequences.size();  // ones started during this pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Running& r = m_Sequences[i];
        if (r.Dead) continue;
        auto& p = r.Handle.promise();
        // Both the frame and the time must be reached before the condition is asked. A sequence
        // that first ran in this frame's Start has WakeFrame one higher and is passed over.
        if (Run().Time.Frame < p.WakeFrame || Run().Time.Now < p.WakeTime) continue;
        if (p.WakeWhen && !p.WakeWhen()) continue;
        Resume(i);
    }
    // Free the frames of finished and killed sequences, but never one that is on the stack.
    auto dead = std::remove_if(m_Sequences.begin(), m_Sequences.end(), [](Running& r) {
        if (!r.Dead || r.Executing) return false;
        r.Handle.destroy();
        return true;
    });
    m_Sequences.erase(dead, m_Sequences.end());
}

size_t Scene::RunningSequences() const {
    return static_cast<size_t>(std::count_if(m_Sequences.begin(), m_Sequences.end(), [](const Running& r) { return !r.Dead; }));
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    h.promise().WakeFrame = Time::FrameCount() + 1;
    h.promise().WakeTime = 0;
}

void Seconds::await_suspend(Sequence::Handle h) const noexcept {
    // At least one frame passes even for a zero duration. A wait of 0.5 begun at time 2.0 ends on
    // the first frame whose clock is at or past 2.5.
    h.promise().WakeFrame = Time::FrameCount() + 1;
    h.promise().WakeTime = Time::Now() + Duration;
}

void WaitUntil::await_suspend(Sequence::Handle h) const noexcept {
    h.promise().WakeFrame = Time::FrameCount() + 1;
    h.promise().WakeTime = 0;
    h.promise().WakeWhen = Condition;
}

// ---- the frame --------------------------------------------------------------------------

void Scene::RunStarts() {
    // Components made by a Start hook start in this same pass; disabled ones wait.
    std::vector<Ref<Component>> waiting;
    // The size is read on every turn because Start may append. Entries already started or due for
    // destruction are dropped; only inactive or disabled ones are carried over.
    for (size_t i = 0; i < m_PendingStart.size(); ++i) {
        Component* c = m_PendingStart[i].Get();
        if (!c || c->m_Started || c->m_DestroyRequested) continue;
        if (!c->IsActiveAndEnabled()) { waiting.emplace_back(c); continue; }
        c->m_Started = true;
        c->Start();
    }
    m_PendingStart = std::move(waiting);
}

void Scene::CallHookList(int l) {
    auto& list = m_Lists[l];
    const uint8_t bit = HookBit(l);
    size_t n = list.size();  // components added during the pass join next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Listing happens at Awake, before Start, so a component made during this pass or later in
        // the frame is held back until RunStarts has started it.
        if (!c || !c->m_Started || !c->m_Enabled || !c->m_Object->m_ActiveInHierarchy) continue;
        if (l == UpdateList) c->Update();
        else if (l == LateUpdateList) c->LateUpdate();
        else c->FixedUpdate();
        // The second test covers a component unregistered during its own call, whose entry is
        // already null.
        if (!(c->m_Hooks & bit) && list[i] == c) {  // the type has no such hook: stop asking
            list[i] = nullptr;
            c->m_ListIndex[l] = -1;
            m_ListsDirty = true;
        }
    }
}

void Scene::Compact() {
    if (!m_ListsDirty) return;
    m_ListsDirty = false;
    for (int l = 0; l < HookListCount; ++l) {
        auto& list = m_Lists[l];
        size_t w = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) {
                // The stored index must match the new position, as Unregister writes through it.
                // From A, null, C the list becomes A, C, and C's index goes from 2 to 1.
                list[i]->m_ListIndex[l] = static_cast<int32_t>(w);
                list[w++] = list[i];
            }
        list.resize(w);
    }
}

void Scene::Frame(float dt) {
    if (!m_Loaded) Load();
    ++Run().Time.Frame;
    Run().Time.DeltaTime = dt;
    Run().Time.Now += dt;

    RunStarts();
    ResumeSequences();
    ForEachSystem([](SceneSystem& s) { s.UiEvents(); });

    m_FixedAccumulator += dt;
    int steps = 0;
    // Left-over time carries to the next frame: with steps of 0.02, a frame of 0.05 runs two and
    // keeps 0.01. The small tolerance stops rounding error from delaying a step that is due.
    while (m_FixedAccumulator >= Time::FixedDeltaTime - 1e-9 && steps < 8) {
        m_FixedAccumulator -= Time::FixedDeltaTime;
        ++steps;
        Run().Time.InFixedStep = true;
        CallHookList(FixedUpdateList);
        ForEachSystem([](SceneSystem& s) { s.PhysicsStep(Time::FixedDeltaTime); });
        Run().Time.InFixedStep = false;
    }
    if (steps == 8) m_FixedAccumulator = 0;  // drop the backlog rather than spiral

    CallHookList(UpdateList);
    CallHookList(LateUpdateList);
    ForEachSystem([dt](SceneSystem& s) { s.Tweens(dt); });
    ForEachSystem([](SceneSystem& s) { s.Render(); });
    ProcessDestroyQueue();
    // Runs after destruction, so the entries nulled by Unregister are swept in the same frame.
    Compact();
    ForEachSystem([](SceneSystem& s) { s.EndOfFrame(); });
    // Closes the gaps left by RemoveSystem while keeping the order, which is also the run order.
    // Removed systems are freed only below, once no phase is on the stack.
    size_t w = 0;
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i]) {
            m_Systems[w] = std::move(m_Systems[i]);
            m_SlotOf[w++] = m_SlotOf[i];
        }
    m_Systems.resize(w);
    m_SlotOf.resize(w);
    m_Retired.clear();
}

void Scene::SendApplicationEvent(const std::function<void(Component&)>& send) {
    std::vector<Ref<Component>> targets;
    Walk([&](SceneObject& o) {
        for (auto& c : o.Components()) if (c->m_Awoken && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
    });
    // Only existence is checked again: a target that an earlier handler disabled still receives
    // the event.
    for (auto& r : targets) if (auto c = r.Get()) send(*c);
}

void Scene::Pause(bool paused) {
    SendApplicationEvent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::Quit() {
    SendApplicationEvent([](Component& c) { c.OnApplicationQuit(); });
}

void Scene::RemoveSystem(SceneSystem* s) {
    // Emptied now, erased and freed at the end of the frame: a system may go while the list is
    // being walked, or from inside its own phase.
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].get() == s) {
            // The slot is cleared at once, so System<T>() stops finding the system and another of
            // its type may be added in the same frame.
            m_Slots[static_cast<size_t>(m_SlotOf[i])] = nullptr;
            m_Retired.push_back(std::move(m_Systems[i]));
        }
}

void Scene::ForEachSystem(const std::function<void(SceneSystem&)>& f) {
    // By index: a system added during the walk joins at once.
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (SceneSystem* s = m_Systems[i].get()) f(*s);
}

// ---- templates --------------------------------------------------------------------------

SceneObject& Scene::Instantiate(const SceneObject& original, Transform* parent) {
    return Instantiate(original, original.GetTransform().LocalPosition(), original.GetTransform().LocalRotation(), parent);
}

SceneObject& Scene::Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation, Transform* parent) {
    // Pass 1: reserve a slot for every object and component of the copy, so that Refs copied
    // in pass 2 can be pointed at their counterparts before those exist.
    detail::CloneScope scope;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::function<void(const SceneObject&)> reserve = [&](const SceneObject& o) {
        pairs.emplace_back(o.SlotIndex(), detail::Table().Allocate(nullptr));
        for (auto& c : o.Components()) pairs.emplace_back(c->SlotIndex(), detail::Table().Allocate(nullptr));
        for (auto& ch : o.Children()) reserve(*ch);
    };
    reserve(original);
    // Sorted by old slot, with the two arrays kept parallel. If originals 7 and 4 are given 20 and
    // 21, OldIndex becomes 4, 7 and NewIndex becomes 21, 20.
    std::sort(pairs.begin(), pairs.end());
    for (auto& [a, b] : pairs) { scope.OldIndex.push_back(a); scope.NewIndex.push_back(b); }

    // Pass 2: copy, silently (no hooks until the copy is placed in the scene).
    const detail::CloneScope* outer = detail::CloneScope::Current;
    detail::CloneScope::Current = &scope;
    std::function<std::unique_ptr<SceneObject>(const SceneObject&)> copy = [&](const SceneObject& o) {
        std::unique_ptr<SceneObject> n(new SceneObject(o, SceneObject::CloneTag{}));
        for (auto& c : o.Components()) {
            std::unique_ptr<Component> cc = c->Clone();
            cc->m_Object = n.get();
            // GetTransform dereferences m_Transform, so the copy must point at its own Transform
            // before its pose is set below.
            if (auto t = dynamic_cast<Transform*>(cc.get())) n->m_Transform = t;
            n->m_Components.push_back(std::move(cc));
        }
        for (auto& ch : o.Children()) {
            auto cn = copy(*ch);
            cn->m_Parent = n.get();
            n->m_Children.push_back(std::move(cn));
        }
        return n;
    };
    std::unique_ptr<SceneObject> root = copy(original);
    detail::CloneScope::Current = outer;

    SceneObject& ref = *root;
    root->m_ActiveInHierarchy = false;  // placed below; Adopt works out activity and hooks
    std::function<void(SceneObject&)> clear = [&](SceneObject& s) {
        s.m_ActiveInHierarchy = false;
        for (auto& c : s.m_Children) clear(*c);
    };
    clear(ref);
    SceneObject* p = parent ? &parent->GetSceneObject() : nullptr;
    if (parent) {  // the given pose is a world pose; store it relative to the parent
        // The w of 1 makes the parent's translation count. Under an unrotated, unscaled parent at
        // (10, 0, 0), a position of (12, 0, 0) is stored as (2, 0, 0).
        ref.GetTransform().SetLocalPosition(glm::vec3(parent->WorldToLocal() * glm::vec4(position, 1)));
        ref.GetTransform().SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
    } else {
        ref.GetTransform().SetLocalPosition(position);
        ref.GetTransform().SetLocalRotation(rotation);
    }
    Adopt(std::move(root), p);  // runs the creation hooks of the copy when it enters the scene
    return ref;
}

}  // namespace engine
