#pragma once
// The real game scene with handles on the end-of-level screens, the coin counter and the coin
// pool, and a way to play a level to its end.
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "game/persistence/CoinsSystem.h"
#include "game/ui/CoinsCollectorUI.h"
#include "game/ui/CoinsPanel.h"
#include "game/ui/LoseScreen.h"
#include "game/ui/WinScreen.h"
#include "tests/game/GameFixture.h"

namespace game::test {

class ScreensTest : public GameTest {
protected:
    // Finds a component whether or not its object is active.
    template <class T> T* FindAny() const {
        T* found = nullptr;
        scene->Walk([&](engine::SceneObject& o) { if (!found) found = o.GetComponent<T>(); });
        return found;
    }
    WinScreen& Win() const { return *FindAny<WinScreen>(); }
    LoseScreen& Lose() const { return *FindAny<LoseScreen>(); }
    CoinsPanel& Counter() const { return *Win().m_CoinsPanel; }
    CoinsCollectorUI& Pool() const { return *FindAny<CoinsCollectorUI>(); }
    int Coins() const { return CoinsSystem::Instance()->Coins(); }
    bool WinShown() const { return Win().m_Content->ActiveInHierarchy(); }
    bool LoseShown() const { return Lose().GetSceneObject().ActiveInHierarchy(); }

    // Starts the current level as a tap would and lets one frame pass.
    void Play() {
        Controller().StartLevel();
        Step();
    }
    void PlayAndWin() {
        Play();
        Controller().WinLevel();
    }
    static glm::vec2 ScreenCenter(const engine::RectTransform& r) { return r.GetScreenRect().Center(); }
    static int Seconds(float s) { return static_cast<int>(s * 60.0f + 0.5f); }
};

}  // namespace game::test
