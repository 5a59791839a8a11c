#pragma once
// Event<Args...>: a multicast list of (target, method) listeners.
//   m_Event.Subscribe(this, &Me::OnThing);   m_Event.Unsubscribe(this, &Me::OnThing);
// Two listeners are equal when target and method are; unsubscribing removes the last match.
// Raise() calls the listeners as they were when it began, in subscription order: one removed
// during the raise is still called, one added is not. A listener whose target (a component or
// scene object) has been destroyed is skipped. Copying an event copies no listeners, so a
// cloned component starts with none.
#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    template <class T, class M>
    void Subscribe(T* target, M method) {
        Listener l = Make(target, method);
        m_Listeners.push_back(std::move(l));
    }
    template <class T, class M>
    void Unsubscribe(T* target, M method) {
        Listener key = Make(target, method);
        for (size_t i = m_Listeners.size(); i-- > 0;)
            if (m_Listeners[i].Same(key)) {
                m_Listeners.erase(m_Listeners.begin() + static_cast<ptrdiff_t>(i));
                return;
            }
    }
    // A free-standing callback (tests, tools); it can be removed only with Clear().
    void Subscribe(std::function<void(Args...)> f) {
        Listener l;
        l.Call = std::move(f);
        m_Listeners.push_back(std::move(l));
    }

    void Raise(Args... args) const {
        if (m_Listeners.empty()) return;
        std::vector<Listener> snapshot = m_Listeners;
        for (auto& l : snapshot) {
            if (l.Guarded && !l.Guard) continue;
            l.Call(args...);
        }
    }
    size_t ListenerCount() const { return m_Listeners.size(); }
    void Clear() { m_Listeners.clear(); }

private:
    struct Listener {
        const void* Target = nullptr;
        unsigned char Method[sizeof(void (Listener::*)()) * 2] = {};
        bool Guarded = false;
        RefBase Guard;
        std::function<void(Args...)> Call;
        bool Same(const Listener& o) const {
            return Target && Target == o.Target && std::memcmp(Method, o.Method, sizeof(Method)) == 0;
        }
    };
    template <class T, class M>
    static Listener Make(T* target, M method) {
        static_assert(sizeof(M) <= sizeof(Listener::Method), "member pointer too large");
        Listener l;
        l.Target = target;
        std::memcpy(l.Method, &method, sizeof(M));
        if constexpr (std::is_base_of_v<Object, T>) {
            l.Guarded = true;
            l.Guard = RefBase(target);
        }
        l.Call = [target, method](Args... a) { (target->*method)(a...); };
        return l;
    }
    std::vector<Listener> m_Listeners;
};

}  // namespace engine
