/*
 * Switches its own object on and off from two controller events and a per-frame look at the stick.
 * Start subscribes before it hides the object, and OnDestroy undoes the subscriptions.
 */
#include "game/ui/MoveTutorial.h"

#include "engine/core/SceneObject.h"
#include "game/core/GameController.h"
#include "game/fighters/Joystick.h"

namespace game {

void MoveTutorial::Start() {
    GameController* gc = GameController::Instance();
    if (gc) {
        // Removing first keeps each handler registered once, even if Start were to run again.
        gc->LevelStarted.Unsubscribe(this, &MoveTutorial::OnLevelStarted);
        gc->LevelFailed.Unsubscribe(this, &MoveTutorial::Hide);
        gc->LevelStarted.Subscribe(this, &MoveTutorial::OnLevelStarted);
        gc->LevelFailed.Subscribe(this, &MoveTutorial::Hide);
        m_Subscribed = true;
    }
    GetSceneObject().SetActive(false);
}

void MoveTutorial::OnDestroy() {
    // The flag stays false when Start found no controller, so there is nothing to undo.
    if (!m_Subscribed) return;
    // The controller may go first when the scene shuts down.
    if (GameController* gc = GameController::Instance()) {
        gc->LevelStarted.Unsubscribe(this, &MoveTutorial::OnLevelStarted);
        gc->LevelFailed.Unsubscribe(this, &MoveTutorial::Hide);
    }
}

void MoveTutorial::OnLevelStarted() { GetSceneObject().SetActive(true); }
void MoveTutorial::Hide() { GetSceneObject().SetActive(false); }

void MoveTutorial::Update() {
    // With no stick configured, only a lost level hides the hint.
    if (m_Joystick && m_Joystick->Visible()) Hide();
}

bool MoveTutorial::Shown() const { return GetSceneObject().ActiveSelf(); }

}  // namespace game
