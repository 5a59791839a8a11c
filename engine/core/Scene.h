#pragma once
// Scene: the one loaded scene. It owns the root objects and the templates, runs the lifecycle
// hooks, the frame sequences and the frame loop, and carries out destruction requests.
//
// Building: objects made before Load() are silent; Load() then runs the creation hooks of every
// active object in execution order. After Load(), anything entering the scene (Instantiate,
// AddComponent, activation) runs its hooks at once.
//
// One frame (Frame(dt)), in this order:
//   1. the clock advances (frame number, game time, frame time); the front end has already
//      applied this frame's input
//   2. first-frame hooks (Start) of components that are enabled and active and have not started
//   3. frame sequences whose wait is over resume (a sequence started last frame resumes here)
//   4. UI events: pointer press, drag, release and button clicks
//   5. as many physics steps of 0.02 s as the elapsed time needs: FixedUpdate, then the
//      simulation with its trigger and collision hooks
//   6. Update, 7. LateUpdate
//   8. tweens, 9. rendering
//   10. destruction of everything requested this frame (OnDisable, OnDestroy, then freed). The
//       request itself already took the object out of the physics (OnDestroyRequested), so
//       nothing on its way out touches a later step, trigger or contact.
// Sequences resume before UI events so that a tap's effect on a waiting sequence is seen on the
// following frame, never in the frame of the tap.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/RunContext.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

namespace engine {

// A layer that takes part in the frame (physics, UI events, tweens, the audio clock, rendering).
//
// The scene owns its systems. A new scene has none: whoever makes it adds them with AddSystem,
// the engine's own through the one list in engine/systems/DefaultSystems.h (no system registers
// itself from a static, which a linker may drop from a static library without a word), and a
// front end adds what only it can make (the renderer, once it has a GL context). They run in the
// order they were added and are destroyed in reverse order after every object of the scene, so a
// component's last hooks still find them.
// Scene::System<T>() finds a scene's T with a pointer read.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void UiEvents() {}
    virtual void PhysicsStep(float dt) {}
    virtual void Tweens(float dt) {}
    virtual void Render() {}
    virtual void EndOfFrame() {}  // after destruction
};

class Scene;

namespace detail {
int NewSystemSlot();
// One slot number per system type, handed out on first use.
template <class T> int SystemSlot() {
    static const int slot = NewSystemSlot();
    return slot;
}
}  // namespace detail

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    static Scene* Current() { return Run().Objects.Current; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // An inert object hierarchy kept for cloning; owned by the scene, never gets hooks.
    SceneObject& CreateTemplate(std::string name);
    void Load();
    bool Loaded() const { return m_Loaded; }

    void Frame(float dt);
    // Caps frame time so a stall cannot fling objects (windowed front end).
    static constexpr float MaxDeltaTime = 1.0f / 10.0f;

    void Destroy(SceneObject& o);
    void Destroy(Component& c);
    SceneObject& Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                             Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);

    template <class T> T* FindObjectOfType() const {
        T* found = nullptr;
        Walk([&](SceneObject& o) {
            if (found || !o.ActiveInHierarchy()) return;
            found = o.GetComponent<T>();
        });
        return found;
    }
    template <class T> void FindObjectsOfType(std::vector<T*>& out) const {
        Walk([&](SceneObject& o) { if (o.ActiveInHierarchy()) o.GetComponents<T>(out); });
    }
    void Walk(const std::function<void(SceneObject&)>& f) const;
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return m_Roots; }

    // The scene's system of type T, or null when it has none.
    template <class T> T* System() const {
        const size_t slot = static_cast<size_t>(detail::SystemSlot<T>());
        return slot < m_Slots.size() ? static_cast<T*>(m_Slots[slot]) : nullptr;
    }
    // Hands a system to the scene, which runs it from now on and destroys it with itself.
    template <class T> T& AddSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        Own(std::move(s), detail::SystemSlot<T>());
        return ref;
    }
    // Stops running a system now and destroys it at the end of the frame (a system may go while
    // the frame walks the systems, or from inside its own phase).
    void RemoveSystem(SceneSystem* s);

    // Application events, sent to every enabled component on an active object.
    void Pause(bool paused);
    void Quit();

    size_t RunningSequences() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    struct Running {
        Sequence::Handle Handle;
        Component* Owner;
        bool Dead = false;
        bool Executing = false;
    };

    // Runs Awake/OnEnable for what became active under these objects.
    void Activate(const std::vector<SceneObject*>& objects);
    void Deactivate(const std::vector<SceneObject*>& objects);
    void AwakeComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void Register(Component& c);
    void Unregister(Component& c);
    void StartSequence(Component& owner, Sequence&& s);
    void KillSequences(Component& owner);
    void ResumeSequences();
    void Resume(size_t index);
    void RunStarts();
    // The every-frame hook lists, one per hook a component may have.
    enum HookList { UpdateList, LateUpdateList, FixedUpdateList, HookListCount };
    static uint8_t HookBit(int list);
    void CallHookList(int list);
    // Sends an application event to every enabled component on an active object (those taken
    // away by an earlier one's handler are skipped).
    void SendApplicationEvent(const std::function<void(Component&)>& send);
    void ProcessDestroyQueue();
    void ForEachSystem(const std::function<void(SceneSystem&)>& f);
    void Own(std::unique_ptr<SceneSystem> s, int slot);
    void DestroyNow(SceneObject& o);
    void Compact();
    std::unique_ptr<SceneObject> Detach(SceneObject& o);
    void Adopt(std::unique_ptr<SceneObject> o, SceneObject* parent);

    bool m_Loaded = false;
    double m_FixedAccumulator = 0;
    std::vector<std::unique_ptr<SceneObject>> m_Roots;
    std::vector<std::unique_ptr<SceneObject>> m_Templates;
    std::vector<Component*> m_Lists[HookListCount];  // by HookList; null = removed
    bool m_ListsDirty = false;
    std::vector<Ref<Component>> m_PendingStart;
    std::vector<Running> m_Sequences;
    std::vector<Ref<SceneObject>> m_DestroyObjects;
    std::vector<Ref<Component>> m_DestroyComponents;
    // Creation order; null where a system was removed during the frame (erased at its end).
    std::vector<std::unique_ptr<SceneSystem>> m_Systems;
    std::vector<std::unique_ptr<SceneSystem>> m_Retired;  // removed, freed at the end of the frame
    std::vector<SceneSystem*> m_Slots;                    // by system type
    std::vector<int> m_SlotOf;                            // for each of m_Systems
};

// The host's free functions, acting on the current scene.
inline void Destroy(SceneObject& o) { Scene::Current()->Destroy(o); }
inline void Destroy(Component& c) { Scene::Current()->Destroy(c); }
template <class T> T* FindObjectOfType() { return Scene::Current() ? Scene::Current()->FindObjectOfType<T>() : nullptr; }

// Clones the object holding `original` and returns the matching component of the copy.
template <class T>
T& Instantiate(const T& original, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr) {
    const SceneObject& src = original.GetSceneObject();
    size_t index = 0;
    for (auto& c : src.Components()) { if (c.get() == &original) break; ++index; }
    SceneObject& copy = Scene::Current()->Instantiate(src, position, rotation, parent);
    return static_cast<T&>(*copy.Components()[index]);
}
inline SceneObject& Instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                                Transform* parent = nullptr) {
    return Scene::Current()->Instantiate(original, position, rotation, parent);
}

}  // namespace engine
