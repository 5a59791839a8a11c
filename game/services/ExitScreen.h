#pragma once
// ExitScreen: the exit confirmation dialog. Its Toggle sits on the back-key stack from its first
// frame until it is destroyed, so the back key opens and closes the dialog whenever no panel
// above it wants the key. Exit asks the application to quit; Cancel and the end of a level (won
// or lost) hide it. m_Content is the dialog's body, never this component's own object, so the
// component keeps running while the body is hidden.
// The clear-progress button asks twice: its first press turns its words into "Tap again to clear"
// for ClearConfirmSeconds (closing the dialog forgets it); a second press in that time keeps the
// save aside as a copy (SaveSystem::ClearProgress), starts levels, coins and skins afresh, closes
// the dialog and sets up the first level. When no copy can be kept, nothing is cleared.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine { class Button; class FocusScope; class SceneObject; class Text; }

namespace game {

class ExitScreen : public engine::ComponentT<ExitScreen> {
public:
    static constexpr float ClearConfirmSeconds = 3;
    static inline const std::string ClearAgainText = "Tap again to clear";

    // Configured in the scene (the content hidden at load).
    engine::Ref<engine::SceneObject> m_Content;
    engine::Ref<engine::Button> m_ExitButton;
    engine::Ref<engine::Button> m_CancelButton;
    engine::Ref<engine::Button> m_ClearProgress;
    // The buttons' focus order (Cancel first). Shown during a level, the dialog leaves the arrows
    // to the stick; Tab still walks it.
    engine::Ref<engine::FocusScope> m_Focus;
    engine::Ref<engine::Text> m_ClearLabel;  // the clear-progress button's words

    bool ClearArmed() const { return m_ClearArmed; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Toggle();
    void Exit();
    void Cancel();
    void Hide();
    void Clear();
    void Disarm();
    engine::Sequence ForgetClear();

    bool m_ClearArmed = false;
    int m_Arming = 0;  // counts the first presses, so an old wait does not disarm a newer one
    std::string m_ClearText;
};

}  // namespace game
