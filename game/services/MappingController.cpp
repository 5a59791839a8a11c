#include "game/services/MappingController.h"

#include "engine/input/Input.h"

namespace game {

namespace {
struct NoAction {
    void Run() {}
};
}  // namespace

const BackAction& BackAction::Nothing() {
    static NoAction target;
    static const BackAction nothing = BackAction::Of(&target, &NoAction::Run);
    return nothing;
}

void MappingController::OnAwake() { m_BackActionStack.Push(BackAction::Nothing()); }

void MappingController::RegisterBackMapping(const BackAction& action) {
    if (m_BackActionStack.Contains(action)) return;
    m_BackActionStack.Push(action);
}

void MappingController::UnregisterBackMapping(const BackAction& action) { m_BackActionStack.Remove(action); }

void MappingController::Update() {
    if (!engine::Input::BackPressed()) return;
    // A copy: the action may unregister itself (the settings panel's does) while it runs.
    BackAction top = m_BackActionStack.Peek();
    top();
}

}  // namespace game
