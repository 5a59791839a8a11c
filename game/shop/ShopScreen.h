#pragma once
// ShopScreen: the skins shop, a full screen opened by a SkinsButton. Nine cells (cell i stands for
// skin i), a live preview of the selected skin dancing, the shop's own coin label, a back button
// and the unlock button. Tapping an owned cell selects that skin and the arena's player puts it
// on at once; the unlock button spends 250 coins and runs a roulette over the skins not owned
// yet, and where it stops that skin becomes owned, selected and worn. Every purchase is random.
//
// Timings: at every opening the cells grow in 0.01 s apart and the screen takes taps again
// 0.25 s after the last one started (ShowCells). The roulette (UnlockProcess) takes nine steps,
// waiting s x 0.05 s after step s, 1.8 s in all; with one skin left there is no roulette, and
// the purchase is complete before the unlock handler returns. Both sequences block the screen's
// taps through m_CanvasGroup for as long as they run.
//
// The coins are spent when the roulette starts and the skin is added when it stops. So that a
// player never pays for nothing, a roulette that cannot finish on screen finishes at once
// instead: closing the screen (however it happens), the application pausing (which saves) and
// quitting (which saves) all run the remaining steps without waiting and complete the purchase
// first. The back key is refused while a roulette runs, as the back button is. The screen's
// object lies on the canvas, before the services in the scene, so its pause and quit hooks run
// before the save system's.
//
// The back key closes the screen: its action is on the back-key stack while the screen is open.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "game/persistence/ShopData.h"

namespace engine { class Button; class Camera; class CanvasGroup; }

namespace game {

class CoinsPanel;
class ShopCell;
class Skins;

class ShopScreen : public engine::ComponentT<ShopScreen> {
public:
    static constexpr int Price = 250;
    static constexpr int SkinsInShop = ShopData::SkinCount;  // one cell a skin
    static constexpr float CellInterval = 0.01f;
    static constexpr float ShowSettle = 0.25f;
    static constexpr int RouletteSteps = 9;
    static constexpr float RouletteStepWait = 0.05f;  // times the step's number

    // Configured in the scene.
    engine::Ref<engine::Camera> m_ShopCamera;  // its object is active only while the shop is open
    engine::Ref<Skins> m_Skins;                // the preview character's, used in shop mode
    std::vector<engine::Ref<ShopCell>> m_Cells;
    engine::Ref<engine::Button> m_Back;
    engine::Ref<engine::Button> m_UnlockRandom;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    engine::Ref<CoinsPanel> m_CoinsPanel;

    // For the dump and tests.
    int PrevCell() const { return m_PrevCell; }
    int PreviewSkin() const { return m_PreviewSkin; }
    bool RouletteRunning() const { return m_Rolling; }
    bool InputBlocked() const;

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool CanUnlock() const;
    void Back();
    void BackKey();  // the back-key stack's action: Back, unless a purchase is under way
    void OnCellClicked(int index);
    void UnlockRandom();
    void ApplySkin();
    engine::Sequence ShowCells();
    engine::Sequence UnlockProcess();

    // The roulette's steps, shared by the sequence and by an early finish.
    void RouletteStep();
    void FinishRoulette();
    // Runs whatever is left of a running roulette now, and completes the purchase.
    void CompleteNow();

    void ShowPreview(int index, bool active);
    ShopCell* Cell(int index) const;
    void SetUnlockInteractable();
    void SetInteractable(bool on);

    int m_PrevCell = 0;
    int m_PreviewSkin = -1;  // the skin the preview shows, -1 none
    bool m_Rolling = false;  // a roulette has taken the coins and not yet given the skin
    int m_Step = 0;
    int m_Current = 0;
    std::vector<int> m_Candidates;
    bool m_Listening = false;
};

}  // namespace game
