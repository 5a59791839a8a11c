#pragma once
// Singleton<T>: base of every scene-wide service. Each concrete service type T has its own slot,
// filled by whichever comes first: a read of T::Instance() (which searches the scene) or the
// creation hook of the first T. A second T destroys its own object at creation and never runs
// OnAwake. Once registered, Instance() is a static read plus a liveness test.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace game {

template <class T>
class Singleton : public engine::ComponentT<T> {
public:
    static T* Instance() {
        T* t = m_Instance.Get();
        if (!t) [[unlikely]] {
            t = engine::FindObjectOfType<T>();
            m_Instance = t;  // also when nothing was found
            if (!t) {
                // A configuration fault of the scene; say it once rather than every frame.
                engine::Log::ErrorOnce("missing-service:" + TypeName(), "No ", TypeName(), " in the scene");
                return nullptr;
            }
        }
        t->GetSceneObject().MarkSurviveSceneLoads();
        return t;
    }

protected:
    virtual void OnAwake() {}

    void Awake() final {
        T* self = static_cast<T*>(this);
        T* registered = m_Instance.Get();
        if (!registered) {
            m_Instance = self;
            if (!this->GetTransform().Parent()) this->GetSceneObject().MarkSurviveSceneLoads();
            OnAwake();
        } else if (registered == self) {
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
    static inline engine::Ref<T> m_Instance;
};

}  // namespace game
