#pragma once
// CanvasGroup: settings shared by every UI element under an object (its own and its
// descendants'). Nested groups combine: alphas multiply, Interactable and BlocksRaycasts are
// true only when every group above says so, up to and including a group that sets
// IgnoreParentGroups. Only groups that are enabled on active objects count.
//   Alpha           multiplies the drawn opacity.
//   Interactable    false: buttons below show Disabled, and pointers that land on an element
//                   below are swallowed (the element still blocks what lies beneath it, but no
//                   handler gets the press, drag, release or click).
//   BlocksRaycasts  false: elements below are transparent to pointers, which go on to whatever
//                   lies underneath.
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup final : public ComponentT<CanvasGroup> {
public:
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float a) { m_Alpha = a; }
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool v);
    bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool v) { m_BlocksRaycasts = v; }
    bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool v);

    // The combined settings at an object, from the groups on it and above it.
    static float AlphaAt(const SceneObject& o);
    static bool InteractableAt(const SceneObject& o);
    static bool BlocksRaycastsAt(const SceneObject& o);

protected:
    void OnEnable() override { NotifyButtons(); }
    void OnDisable() override { NotifyButtons(); }

private:
    void NotifyButtons() const;  // buttons below re-evaluate their Disabled state
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

}  // namespace engine
