#pragma once
// MappingController: the one place the device's back key (Escape) is handled. Panels that want
// the key while open register a back action on opening and unregister it on closing; a press
// runs only the action on top. A do-nothing action lies at the bottom from the creation hook on
// and is never removed, so the top always exists.
//
// BackAction is a callback without arguments that knows its (target, method) pair, so an action
// made afresh for the same object and method equals one registered earlier; that is what lets a
// panel unregister without keeping the callback it registered. An action whose target component
// has been destroyed does nothing when run.
#include <cstring>
#include <functional>
#include <type_traits>

#include "engine/core/Ref.h"
#include "game/core/Singleton.h"
#include "game/services/RemovableStack.h"

namespace game {

class BackAction {
public:
    template <class T>
    static BackAction Of(T* target, void (T::*method)()) {
        BackAction a;
        a.m_Target = target;
        static_assert(sizeof(method) <= sizeof(a.m_Method), "member pointer too large");
        std::memcpy(a.m_Method, &method, sizeof(method));
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            engine::Ref<T> guard(target);
            a.m_Call = [guard, method] { if (T* t = guard.Get()) (t->*method)(); };
        } else {
            a.m_Call = [target, method] { (target->*method)(); };
        }
        return a;
    }
    // The bottom action: made once per run and shared, so every copy equals every other.
    static const BackAction& Nothing();

    void operator()() const { if (m_Call) m_Call(); }
    bool operator==(const BackAction& o) const {
        return m_Target == o.m_Target && std::memcmp(m_Method, o.m_Method, sizeof(m_Method)) == 0;
    }

private:
    const void* m_Target = nullptr;
    unsigned char m_Method[sizeof(void (BackAction::*)()) * 2] = {};
    std::function<void()> m_Call;
};

class MappingController : public Singleton<MappingController> {
public:
    // Pushes the action unless an equal one is already on the stack (it is not moved up then).
    void RegisterBackMapping(const BackAction& action);
    // Removes the lowest equal action, wherever it lies; nothing when there is none.
    void UnregisterBackMapping(const BackAction& action);

    const RemovableStack<BackAction>& BackActions() const { return m_BackActionStack; }

protected:
    void OnAwake() override;
    void Update() override;

private:
    RemovableStack<BackAction> m_BackActionStack;
};

}  // namespace game
