#pragma once
// CoinsPanel: a coin counter. Its label shows a number of its own, m_Showed, which is not the
// balance: it is set to the balance on request and after every successful spend, and raised by
// arriving coins. A win adds its reward to the balance silently, so the counter keeps showing
// the old balance until the flying coins bring it up (see WinScreen). Several counters may exist
// at once; each listens to the balance on its own.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class RectTransform; class Text; }

namespace game {

class CoinsPanel : public engine::ComponentT<CoinsPanel> {
public:
    engine::Ref<engine::Text> m_Text;  // configured: the label that shows the number

    // The counter's own rect; flying coins aim at its anchored position.
    engine::RectTransform* Rect() const;
    int Showed() const { return m_Showed; }

    // Shows the current balance.
    void UpdateView();
    // Adds to the shown number only; the balance is not touched. Any count, negative too.
    void AddCoin(int count);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Write();

    int32_t m_Showed = 0;
    bool m_Subscribed = false;
};

}  // namespace game
