/*
 * Combines the settings of nested canvas groups at an object by walking from it towards the root,
 * and tells buttons to re-check themselves when a group changes. The three static queries share
 * ForGroups and recompute on each call, so nothing cached can go stale.
 */
#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace engine {

namespace {
// Visits the groups that count at an object, nearest first, until one ignores its parents.
template <class F>
void ForGroups(const SceneObject& o, F&& f) {
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        bool stop = false;
        // This lookup may return a disabled group while another one on the object is enabled, so
        // the loop below still checks them one by one.
        if (!p->GetComponent<CanvasGroup>()) continue;  // the usual case, answered from the lookup cache
        for (auto& c : p->Components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->IsActiveAndEnabled()) continue;
            f(*g);
            // The walk stops after the whole object is done, so sibling groups on it still count.
            stop = stop || g->IgnoreParentGroups();
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::AlphaAt(const SceneObject& o) {
    float a = 1;
    // Two nested groups at 0.5 give 0.25; no group gives 1.
    ForGroups(o, [&](const CanvasGroup& g) { a *= g.Alpha(); });
    return a;
}

bool CanvasGroup::InteractableAt(const SceneObject& o) {
    bool v = true;
    ForGroups(o, [&](const CanvasGroup& g) { v = v && g.Interactable(); });
    return v;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& o) {
    bool v = true;
    ForGroups(o, [&](const CanvasGroup& g) { v = v && g.BlocksRaycasts(); });
    return v;
}

void CanvasGroup::SetInteractable(bool v) {
    if (v == m_Interactable) return;
    m_Interactable = v;
    NotifyButtons();
}

void CanvasGroup::SetIgnoreParentGroups(bool v) {
    if (v == m_IgnoreParentGroups) return;
    m_IgnoreParentGroups = v;
    NotifyButtons();
}

void CanvasGroup::NotifyButtons() const {
    std::vector<Button*> buttons;
    GetSceneObject().GetComponentsInChildren<Button>(buttons);
    // Held as Refs because one button's callback may destroy another button in the list.
    std::vector<Ref<Button>> refs(buttons.begin(), buttons.end());
    for (auto& b : refs)
        if (Button* p = b.Get()) p->OnCanvasGroupChanged();
}

}  // namespace engine
