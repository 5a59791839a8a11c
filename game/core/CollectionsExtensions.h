#pragma once
// Helpers over lists of components held as Refs. DestroyAll only requests destruction (carried
// out at the end of the frame), but empties the list at once.
#include <cassert>
#include <functional>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"

namespace game {

struct CollectionsExtensions {
    template <class T>
    static void DestroyAll(std::vector<engine::Ref<T>>& items, const std::function<void(T&)>& beforeDestroy = {}) {
        for (auto& r : items) {
            T* t = r.Get();
            if (!t) continue;  // already gone
            if (beforeDestroy) beforeDestroy(*t);
            engine::Destroy(t->GetSceneObject());
        }
        items.clear();
    }
    // No existence test: every element must still be there.
    template <class T>
    static void DeactivateAll(std::vector<engine::Ref<T>>& items, const std::function<void(T&)>& beforeDeactivate = {}) {
        for (auto& r : items) {
            T& t = *r;
            if (beforeDeactivate) beforeDeactivate(t);
            t.GetSceneObject().SetActive(false);
        }
        items.clear();
    }
    template <class L>
    static auto& Random(L& list) {
        assert(!list.empty());
        return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }
};

}  // namespace game
