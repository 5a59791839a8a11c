#pragma once
// ShopCell: one cell of the skins shop, standing for one skin. It shows the skin's icon in its
// owned or its not-owned look (exactly one of the two images), a selection frame on the skin
// the player wears, and a highlight while the unlock roulette rests on it. A tap raises Clicked
// with the cell's skin index; the screen decides what the tap means.
//
// Its scale is its animation: 0 after DropScale, grown back to 1 by UpdateView, punched by the
// roulette and by an unlock.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine { class Button; class Image; class SceneObject; }

namespace game {

class ShopCell : public engine::ComponentT<ShopCell> {
public:
    static constexpr float GrowTime = 0.5f;
    static constexpr float HighlightPunch = 0.25f;
    static constexpr float HighlightPunchTime = 0.25f;
    static constexpr float UnlockPunch = 0.1f;
    static constexpr float UnlockPunchTime = 0.5f;
    static constexpr int PunchVibrato = 10;
    static constexpr float PunchElasticity = 1;

    engine::Event<int> Clicked;

    // Configured in the cell's template.
    engine::Ref<engine::Button> m_Button;
    engine::Ref<engine::SceneObject> m_SelectedFrame;
    engine::Ref<engine::SceneObject> m_UnlockFrame;
    engine::Ref<engine::Image> m_LockedItem;
    engine::Ref<engine::Image> m_UnlockedItem;

    void Init(int index, const engine::SpritePtr& sprite);
    void DropScale();
    void UpdateView(bool unlocked, bool selected);
    void ActivateUnlockAnimationFrame(bool active);
    void Unlock();
    void ActivateSelected(bool active);

    int Index() const { return m_Index; }
    bool Selected() const;
    bool Highlighted() const;
    bool ShowsOwned() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnClick();

    int m_Index = 0;
    bool m_Listening = false;
};

}  // namespace game
