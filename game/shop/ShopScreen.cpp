/*
 * Runs the skins shop: it reveals the cells one by one, lets the player wear an owned skin, and
 * sells a random unowned one through a roulette. m_PrevCell is the worn skin, m_Current the one
 * the roulette rests on, and m_PreviewSkin the one last put on show. A purchase is paid for in
 * UnlockRandom, drawn by UnlockProcess and RouletteStep, and recorded by FinishRoulette.
 * Disabling, pausing or quitting mid-roll goes through CompleteNow, which uses the same two step
 * methods, so the paid skin is delivered either way.
 */
#include "game/shop/ShopScreen.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/Player.h"
#include "game/persistence/CoinsSystem.h"
#include "game/persistence/ShopData.h"
#include "game/services/AudioSystem.h"
#include "game/services/MappingController.h"
#include "game/shop/ShopCell.h"
#include "game/fighters/Skins.h"
#include "game/ui/CoinsPanel.h"

namespace game {

namespace {
// Without ShopData only skin 0 counts as owned, matching the skin OnEnable falls back to.
bool Owned(int skin) {
    ShopData* shop = ShopData::Instance();
    if (!shop) return skin == 0;
    const auto& owned = shop->PurchasedSkins();
    return std::find(owned.begin(), owned.end(), skin) != owned.end();
}
}  // namespace

void ShopScreen::Awake() {
    engine::Ref<ShopScreen> self(this);
    auto on = [self](void (ShopScreen::*m)()) {
        return [self, m] { if (ShopScreen* s = self.Get()) (s->*m)(); };
    };
    if (m_Back) m_Back->OnClick().AddListener(on(&ShopScreen::Back));
    if (m_UnlockRandom) m_UnlockRandom->OnClick().AddListener(on(&ShopScreen::UnlockRandom));
    if (m_Skins) m_Skins->PrepareForShopView();
    ShopData* shop = ShopData::Instance();
    for (size_t i = 0; i < m_Cells.size(); ++i) {
        ShopCell* cell = m_Cells[i].Get();
        if (!cell) continue;
        // A cell's position in m_Cells is its skin index, so the order set in the scene must match
        // the order of SkinIcons. A cell beyond the end of the icons gets a null sprite.
        engine::SpritePtr icon = shop && i < shop->SkinIcons.size() ? shop->SkinIcons[i] : nullptr;
        cell->Init(static_cast<int>(i), icon);
        cell->Clicked.Subscribe(this, &ShopScreen::OnCellClicked);
    }
    m_Listening = true;
}

void ShopScreen::OnDestroy() {
    // m_Listening is set at the end of Awake, so there is nothing to unsubscribe if that never
    // ran.
    if (!m_Listening) return;
    for (auto& c : m_Cells)
        if (ShopCell* cell = c.Get()) cell->Clicked.Unsubscribe(this, &ShopScreen::OnCellClicked);
}

void ShopScreen::OnEnable() {
    if (m_ShopCamera) m_ShopCamera->GetSceneObject().SetActive(true);
    if (m_Skins) m_Skins->PlayShopAnimation();
    ShopData* shop = ShopData::Instance();
    m_PrevCell = shop ? shop->PlayerSkin() : 0;
    // Only the worn skin is on show, whatever the preview held before.
    if (m_PreviewSkin >= 0 && m_PreviewSkin != m_PrevCell) ShowPreview(m_PreviewSkin, false);
    ShowPreview(m_PrevCell, true);
    SetUnlockInteractable();
    if (m_CoinsPanel) m_CoinsPanel->UpdateView();
    // The cells shrink to nothing here, before ShowCells grows them back in turn.
    for (auto& c : m_Cells)
        if (ShopCell* cell = c.Get()) cell->DropScale();
    if (MappingController* mapping = MappingController::Instance())
        mapping->RegisterBackMapping(BackAction::Of(this, &ShopScreen::BackKey));
    StartSequence(ShowCells());
}

void ShopScreen::OnDisable() {
    // However the screen goes away, a purchase that has been paid for is completed.
    CompleteNow();
    if (MappingController* mapping = MappingController::Instance())
        mapping->UnregisterBackMapping(BackAction::Of(this, &ShopScreen::BackKey));
    if (m_ShopCamera) m_ShopCamera->GetSceneObject().SetActive(false);
}

void ShopScreen::OnApplicationPause(bool paused) {
    if (paused) CompleteNow();  // before the save that the pause makes
}

void ShopScreen::OnApplicationQuit() { CompleteNow(); }

bool ShopScreen::CanUnlock() const {
    CoinsSystem* coins = CoinsSystem::Instance();
    ShopData* shop = ShopData::Instance();
    // This only drives the look of the button; UnlockRandom makes its own checks before it takes
    // coins.
    return coins && shop && coins->Coins() >= Price && shop->PurchasedSkins().size() < static_cast<size_t>(SkinsInShop);
}

bool ShopScreen::InputBlocked() const { return m_CanvasGroup && !m_CanvasGroup->Interactable(); }

void ShopScreen::Back() {
    if (m_ShopCamera) m_ShopCamera->GetSceneObject().SetActive(false);
    GetSceneObject().SetActive(false);
}

void ShopScreen::BackKey() {
    // The back button is blocked while the roulette runs; the key is refused alike.
    if (m_Rolling) return;
    Back();
}

void ShopScreen::OnCellClicked(int index) {
    if (!Owned(index)) return;  // locked cells only show their icon
    if (index == m_PrevCell) return;
    // The old cell and preview must be cleared while m_PrevCell still names them; after the
    // assignment their index would be lost.
    if (ShopCell* old = Cell(m_PrevCell)) old->ActivateSelected(false);
    ShowPreview(m_PrevCell, false);
    m_PrevCell = index;
    if (ShopCell* now = Cell(m_PrevCell)) now->ActivateSelected(true);
    ShowPreview(m_PrevCell, true);
    ApplySkin();
}

void ShopScreen::ApplySkin() {
    // The choice is stored first and the live player, if there is one, is refreshed after it.
    if (ShopData* shop = ShopData::Instance()) shop->PlayerSkin(m_PrevCell);
    if (LevelsSystem* levels = LevelsSystem::Instance())
        if (Player* player = levels->PlayerInstance()) player->UpdateSkin();
}

void ShopScreen::UnlockRandom() {
    if (m_Rolling) return;  // one purchase at a time, even if a tap slipped past the block
    // With every skin owned there is nothing to draw; refusing here keeps the coins.
    bool anyLeft = false;
    for (int i = 0; i < SkinsInShop && !anyLeft; ++i) anyLeft = !Owned(i);
    CoinsSystem* coins = CoinsSystem::Instance();
    // The order matters: TryToSpend comes last, so coins are touched only once a skin is known to
    // be left and the coin service exists.
    if (!anyLeft || !coins || !coins->TryToSpend(Price)) return;
    StartSequence(UnlockProcess());
    SetUnlockInteractable();
}

engine::Sequence ShopScreen::ShowCells() {
    SetInteractable(false);
    for (size_t i = 0; i < m_Cells.size(); ++i) {
        // One cell starts growing per CellInterval. An empty slot in m_Cells still takes its
        // interval, so the input block lasts m_Cells.size() intervals plus ShowSettle.
        if (ShopCell* cell = m_Cells[i].Get()) cell->UpdateView(Owned(static_cast<int>(i)), static_cast<int>(i) == m_PrevCell);
        co_await engine::Seconds(CellInterval);
    }
    co_await engine::Seconds(ShowSettle);
    SetInteractable(true);
}

engine::Sequence ShopScreen::UnlockProcess() {
    SetInteractable(false);
    // The worn skin loses its frame and preview for the roll, but m_PrevCell keeps its index until
    // a new skin is settled.
    if (ShopCell* old = Cell(m_PrevCell)) old->UpdateView(true, false);
    ShowPreview(m_PrevCell, false);
    m_Candidates.clear();
    for (int i = 0; i < SkinsInShop; ++i)
        if (!Owned(i)) m_Candidates.push_back(i);
    // A single candidate is handed over without a roulette, and must be: RouletteStep redraws
    // until it gets a different skin, so with one candidate it would loop forever.
    if (m_Candidates.size() <= 1) {
        if (!m_Candidates.empty()) {
            const int last = m_Candidates.front();
            if (ShopCell* cell = Cell(last)) cell->Unlock();
            ShowPreview(last, true);
            m_PrevCell = last;
            if (ShopData* shop = ShopData::Instance()) shop->PurchasedSkins().push_back(last);
            ApplySkin();
            if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayUnlock();
        } else {
            ShowPreview(m_PrevCell, true);  // only a damaged wardrobe gets here
        }
        SetInteractable(true);
        co_return;
    }
    m_Rolling = true;
    m_Step = 0;
    // This is only the starting point for the first draw, which therefore cannot land on the first
    // candidate; later draws can.
    m_Current = m_Candidates.front();
    while (m_Step < RouletteSteps) {
        // RouletteStep advances m_Step, so the index is kept for the tick sound and the wait. The
        // waits grow with it: step 0 waits 0, step 1 one RouletteStepWait, step 5 five of them,
        // which slows the roulette down.
        const int s = m_Step;
        RouletteStep();
        if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayRouletteStep(s);
        co_await engine::Seconds(static_cast<float>(s) * RouletteStepWait);
        // CompleteNow may have finished the purchase during the wait. Without this check the skin
        // would be recorded a second time.
        if (!m_Rolling) co_return;  // finished early, by a pause
    }
    FinishRoulette();
}

// Moves the highlight and the preview to a random candidate other than the current one. With
// candidates 3 and 7 and 3 current, a draw of 3 is thrown away and 7 is taken. Needs at least two
// candidates.
void ShopScreen::RouletteStep() {
    int pick = m_Current;
    while (pick == m_Current) pick = m_Candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_Candidates.size())))];
    if (ShopCell* next = Cell(pick)) next->ActivateUnlockAnimationFrame(true);
    if (ShopCell* prev = Cell(m_Current)) prev->ActivateUnlockAnimationFrame(false);
    ShowPreview(m_Current, false);
    ShowPreview(pick, true);
    m_Current = pick;
    ++m_Step;
}

void ShopScreen::FinishRoulette() {
    // Cleared first, so a sequence still waiting sees that the roll is over and a later
    // CompleteNow returns at once.
    m_Rolling = false;
    if (ShopCell* cell = Cell(m_Current)) {
        cell->ActivateUnlockAnimationFrame(false);  // an early finish may still be punching it
        cell->Unlock();
    }
    m_PrevCell = m_Current;
    ApplySkin();
    if (ShopData* shop = ShopData::Instance()) shop->PurchasedSkins().push_back(m_Current);
    // Comes after the purchase is recorded, because CanUnlock counts the purchased skins; buying
    // the last one thus disables the button.
    SetUnlockInteractable();
    SetInteractable(true);
    if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayUnlock();
}

void ShopScreen::CompleteNow() {
    // Does nothing unless a roll is under way, so the several hooks that call it cannot complete
    // one purchase twice. If the last step was already drawn and only its wait remained, the loop
    // is skipped and the skin on show is kept.
    if (!m_Rolling) return;
    // The rest of the roulette without its waits (or its ticks): the same draws, so the skin it
    // lands on is as random as on screen.
    while (m_Step < RouletteSteps) RouletteStep();
    FinishRoulette();
}

void ShopScreen::ShowPreview(int index, bool active) {
    if (m_Skins) m_Skins->UpdateShopView(index, active);
    // Hiding a skin forgets it only if it is the one remembered: with 4 on show, hiding 2 leaves
    // m_PreviewSkin at 4, while hiding 4 sets it to -1, meaning none.
    if (active) m_PreviewSkin = index;
    else if (m_PreviewSkin == index) m_PreviewSkin = -1;
}

// Returns null for an index out of range as well as for an empty slot, so callers need just one
// check.
ShopCell* ShopScreen::Cell(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Cells.size()) return nullptr;
    return m_Cells[static_cast<size_t>(index)].Get();
}

void ShopScreen::SetUnlockInteractable() {
    if (m_UnlockRandom) m_UnlockRandom->SetInteractable(CanUnlock());
}

void ShopScreen::SetInteractable(bool on) {
    // Blocks or frees the whole group, separately from the unlock button's own state, which
    // SetUnlockInteractable sets from coins and skins left.
    if (m_CanvasGroup) m_CanvasGroup->SetInteractable(on);
}

}  // namespace game
