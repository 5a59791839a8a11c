/*
 * Follows two controller events to show and hide its own object, and forwards the button's click
 * to the controller in between.
 */
#include "game/ui/StartScreen.h"

#include "engine/ui/Button.h"
#include "game/core/GameController.h"

namespace game {

void StartScreen::Awake() {
    // The controller must already exist here, as it is used without a null test.
    GameController* gc = GameController::Instance();
    gc->LevelSetuped.Subscribe(this, &StartScreen::OnLevelSetuped);
    gc->LevelStarted.Subscribe(this, &StartScreen::OnLevelStarted);
    engine::Ref<StartScreen> self(this);
    m_Btn->OnClick().AddListener([self] { if (self) self->OnClick(); });
}

void StartScreen::OnDestroy() {
    // The controller may already be gone when the scene shuts down.
    if (GameController* gc = GameController::Instance()) {
        gc->LevelSetuped.Unsubscribe(this, &StartScreen::OnLevelSetuped);
        gc->LevelStarted.Unsubscribe(this, &StartScreen::OnLevelStarted);
    }
}

void StartScreen::OnLevelSetuped() { GetSceneObject().SetActive(true); }
void StartScreen::OnLevelStarted() { GetSceneObject().SetActive(false); }
// Does not touch the object: the screen stays up until LevelStarted arrives.
void StartScreen::OnClick() { GameController::Instance()->StartLevel(); }

}  // namespace game
