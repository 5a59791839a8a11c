/*
 * One pooled icon is placed where the camera projects the world position, then tweened to the
 * counter, and the completion callback does the pooling, the counting and the sound.
 */
#include "game/ui/CoinsCollectorUI.h"

#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/services/AudioSystem.h"
#include "game/ui/CoinsPanel.h"

namespace game {

void CoinsCollectorUI::Collect(glm::vec3 position) {
    engine::RectTransform* icon = Pop(glm::vec3(0), true);
    engine::Transform& t = icon->GetTransform();
    t.SetLocalScale(glm::vec3(0.5f));
    t.SetLocalPosition(glm::vec3(0));

    // A point behind the camera lands wherever the conversion puts it; nothing is checked.
    const glm::vec3 screen = m_Cam->WorldToScreenPoint(position);
    glm::vec2 local(0);
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*Rect(), glm::vec2(screen), m_Cam.Get(), local);
    t.SetLocalPosition(glm::vec3(local, 0));

    // The callback runs a second later, when any of these may be gone, so it holds references and
    // tests them separately: the counter still gets its coin if the collector has been destroyed.
    engine::Ref<engine::RectTransform> coin(icon);
    engine::Ref<CoinsPanel> panel = m_CoinPanel;
    engine::Ref<CoinsCollectorUI> self(this);
    // Read once at launch, so the flight does not follow a counter that moves afterwards.
    const glm::vec2 target = m_CoinPanel->Rect()->AnchoredPosition() + glm::vec2(0, 16);
    engine::Tween::To<glm::vec2>([icon] { return icon->AnchoredPosition(); },
                                 [icon](glm::vec2 p) { icon->SetAnchoredPosition(p); }, target, FlightTime, *icon)
        .SetSnapping(false)
        .OnComplete([self, coin, panel] {
            if (self && coin) self->Push(coin.Get());
            if (panel) panel->AddCoin(1);
            if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayCoin();
        });
    // Growth ends halfway through the flight; the icon covers the rest at double size.
    engine::Tween::Scale(t, 2.0f, GrowTime);
}

}  // namespace game
