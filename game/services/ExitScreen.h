#pragma once
// ExitScreen: the exit confirmation dialog. Its Toggle sits on the back-key stack from its first
// frame until it is destroyed, so the back key opens and closes the dialog whenever no panel
// above it wants the key. Exit asks the application to quit; Cancel and the end of a level (won
// or lost) hide it. m_Content is the dialog's body, never this component's own object, so the
// component keeps running while the body is hidden.
// The clear-progress button is wired to Clear, which deliberately does nothing: erasing the save
// from here would be one mistaken tap away from losing everything.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class Button; class FocusScope; class SceneObject; }

namespace game {

class ExitScreen : public engine::ComponentT<ExitScreen> {
public:
    // Configured in the scene (the content hidden at load).
    engine::Ref<engine::SceneObject> m_Content;
    engine::Ref<engine::Button> m_ExitButton;
    engine::Ref<engine::Button> m_CancelButton;
    engine::Ref<engine::Button> m_ClearProgress;
    // The buttons' focus order (Cancel first). Shown during a level, the dialog leaves the arrows
    // to the stick; Tab still walks it.
    engine::Ref<engine::FocusScope> m_Focus;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Toggle();
    void Exit();
    void Cancel();
    void Hide();
    void Clear();
};

}  // namespace game
