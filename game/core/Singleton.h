#pragma once
// Singleton<T>: base of every scene-wide service. Each concrete service type T has its own slot
// in the run's GameContext, filled by whichever comes first: a read of T::Instance() (which
// searches the scene) or the creation hook of the first T. A second T destroys its own object at
// creation and never runs OnAwake. Once registered, Instance() is a slot read plus a liveness
// test. The object is marked to survive scene loads when the slot is filled: by a read's search
// always, by the creation hook when it is a root.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/GameContext.h"

namespace game {

namespace detail {
inline size_t NewServiceSlot() {
    static size_t next = 0;  // the count of service types seen, never reset: their indices stay
    return next++;
}
}  // namespace detail

template <class T>
class Singleton : public engine::ComponentT<T> {
public:
    static T* Instance() {
        engine::RefBase& slot = Slot();
        if (engine::Object* o = slot.GetObject()) [[likely]]
            return static_cast<T*>(o);
        T* t = engine::FindObjectOfType<T>();
        slot = engine::RefBase(t);  // also when nothing was found
        if (!t) {
            // A configuration fault of the scene; say it once rather than every frame.
            engine::Log::ErrorOnce("missing-service:" + TypeName(), "No ", TypeName(), " in the scene");
            return nullptr;
        }
        t->GetSceneObject().MarkSurviveSceneLoads();
        return t;
    }

protected:
    virtual void OnAwake() {}

    void Awake() final {
        T* self = static_cast<T*>(this);
        engine::RefBase& slot = Slot();
        engine::Object* registered = slot.GetObject();
        if (!registered) {
            slot = engine::RefBase(self);
            if (!this->GetTransform().Parent()) this->GetSceneObject().MarkSurviveSceneLoads();
            OnAwake();
        } else if (registered == static_cast<engine::Object*>(self)) {
            OnAwake();  // an earlier Instance() read found us before our creation hook ran
        } else {
            engine::Destroy(this->GetSceneObject());  // a duplicate: the first one stays
        }
    }

private:
    static std::string TypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> n(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        std::string s = status == 0 && n ? n.get() : typeid(T).name();
        // The bare type name reads best in a log line: drop the namespaces.
        size_t cut = s.rfind("::", s.find('<'));
        return cut == std::string::npos ? s : s.substr(cut + 2);
    }
    // T's index among the service types, dealt on first use: a constant of the type, not run state.
    static size_t SlotIndex() {
        static const size_t index = detail::NewServiceSlot();
        return index;
    }
    static engine::RefBase& Slot() {
        std::vector<engine::RefBase>& slots = Game().Services;
        const size_t i = SlotIndex();
        if (i >= slots.size()) [[unlikely]] slots.resize(i + 1);
        return slots[i];
    }
};

}  // namespace game
