/*
 * Shows the screen when the controller reports a lost level and turns the button's click into a
 * call back into it.
 */
#include "game/ui/LoseScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/core/GameController.h"

namespace game {

void LoseScreen::Start() {
    GetSceneObject().SetActive(false);
    engine::Ref<LoseScreen> self(this);
    // The listener tests its handle, so a click arriving after the screen is gone does nothing.
    m_Restart->OnClick().AddListener([self] { if (self) self->OnRestart(); });
    GameController::Instance()->LevelFailed.Subscribe(this, &LoseScreen::OnLevelFailed);
}

void LoseScreen::OnLevelFailed() { GetSceneObject().SetActive(true); }

void LoseScreen::OnRestart() {
    GameController::Instance()->Restart();
    GetSceneObject().SetActive(false);
}

}  // namespace game
