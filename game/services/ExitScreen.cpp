/*
 * Runs the exit dialog from button clicks, the back key and the level's end. Every way of closing
 * it goes through Disarm, which also cancels a half-confirmed clear. The clear button is a
 * two-step state machine: the first press arms it and starts a timed wait, the second acts.
 */
#include "game/services/ExitScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Text.h"
#include "game/core/GameLog.h"
#include "game/persistence/SaveSystem.h"
#include "game/core/GameController.h"
#include "game/services/MappingController.h"

namespace game {

void ExitScreen::Start() {
    // The listeners hold a Ref and test it at each click instead of relying on a bare this
    // pointer.
    engine::Ref<ExitScreen> self(this);
    auto on = [self](void (ExitScreen::*m)()) {
        return [self, m] { if (ExitScreen* s = self.Get()) (s->*m)(); };
    };
    if (m_ExitButton) m_ExitButton->OnClick().AddListener(on(&ExitScreen::Exit));
    if (m_CancelButton) m_CancelButton->OnClick().AddListener(on(&ExitScreen::Cancel));
    if (m_ClearProgress) m_ClearProgress->OnClick().AddListener(on(&ExitScreen::Clear));
    // Saved before any press can replace the label, since Disarm restores the words from here.
    if (m_ClearLabel) m_ClearText = m_ClearLabel->GetText();
    if (auto* mapping = MappingController::Instance())
        mapping->RegisterBackMapping(BackAction::Of(this, &ExitScreen::Toggle));
    if (auto* gc = GameController::Instance()) {
        gc->LevelFailed.Subscribe(this, &ExitScreen::Hide);
        gc->LevelPassed.Subscribe(this, &ExitScreen::Hide);
    }
}

void ExitScreen::OnDestroy() {
    // The buttons belong to the dialog alone, so clearing their listeners drops only ours.
    for (auto* b : {m_ExitButton.Get(), m_CancelButton.Get(), m_ClearProgress.Get()})
        if (b) b->OnClick().RemoveAllListeners();
    if (auto* mapping = MappingController::Instance())
        mapping->UnregisterBackMapping(BackAction::Of(this, &ExitScreen::Toggle));
    if (auto* gc = GameController::Instance()) {
        gc->LevelFailed.Unsubscribe(this, &ExitScreen::Hide);
        gc->LevelPassed.Unsubscribe(this, &ExitScreen::Hide);
    }
}

void ExitScreen::Toggle() {
    if (!m_Content) return;
    const bool show = !m_Content->ActiveSelf();
    if (show && m_Focus) {
        GameController* gc = GameController::Instance();
        // Directions go to the dialog only when the player cannot play at this moment, or when
        // there is no controller.
        m_Focus->SetTakesDirections(!(gc && gc->CanPlayPlayer()));
    }
    if (!show) Disarm();
    m_Content->SetActive(show);
}

void ExitScreen::Exit() { engine::Application::Quit(); }

void ExitScreen::Cancel() { Hide(); }

void ExitScreen::Hide() {
    Disarm();
    if (m_Content) m_Content->SetActive(false);
}

void ExitScreen::Clear() {
    if (!m_ClearArmed) {
        m_ClearArmed = true;
        if (m_ClearLabel) m_ClearLabel->SetText(ClearAgainText);
        StartSequence(ForgetClear());
        return;
    }
    // Disarmed before the attempt, so even if no copy is made the next try needs two presses
    // again.
    Disarm();
    SaveSystem* save = SaveSystem::Instance();
    std::optional<std::string> copy = save ? save->ClearProgress() : std::nullopt;
    if (!copy) return;  // no copy, nothing cleared: the dialog stays for Exit or Cancel
    GameLog::Record("ClearProgress", *copy);
    Hide();
    if (GameController* gc = GameController::Instance()) gc->Restart();
}

void ExitScreen::Disarm() {
    // Changing the number makes any wait still running stale. Say the first press waits with 1,
    // Cancel moves it to 2 and a new press to 3: the first wait wakes, finds 1 is not 3 and leaves
    // the new arming alone.
    ++m_Arming;
    m_ClearArmed = false;
    if (m_ClearLabel && !m_ClearText.empty()) m_ClearLabel->SetText(m_ClearText);
}

engine::Sequence ExitScreen::ForgetClear() {
    // Takes a fresh number and keeps it across the wait; only an unchanged m_Arming means nothing
    // has disarmed or rearmed the button since.
    const int arming = ++m_Arming;
    co_await engine::Seconds(ClearConfirmSeconds);
    if (arming == m_Arming) Disarm();
}

}  // namespace game
