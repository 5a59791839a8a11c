#pragma once
// TweenManager: the tweens of one scene, stepped in the scene's tween phase.
//
// Each scene makes its manager as it is created and frees it after all of its objects, so a new
// scene starts with no tweens and nothing of an old scene's carries over. Game code never needs
// it directly: Tween::* and TweenHandle reach it.
//
// Order within a step: tweens step in the order they were made, so of two tweens writing the
// same value the later one has the last word in a frame.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class TweenManager final : public SceneSystem {
public:
    // The current scene's manager; null when no scene exists.
    static TweenManager* Find();

    TweenHandle Add(std::unique_ptr<detail::TweenCore> tween);
    detail::TweenCore* Lookup(uint64_t id) const;
    // Ends a tween now: with complete it jumps to its end value and runs its callback.
    void Stop(detail::TweenCore& t, bool complete);
    int Kill(const Object& target, bool complete);
    int KillAll(bool complete);
    bool IsTweening(const Object& target) const;
    size_t RunningCount() const;

    void Tweens(float dt) override;

private:
    static bool Owns(const Object& target, const detail::TweenCore& t);
    void Step(detail::TweenCore& t, float dt);
    void ApplyAt(detail::TweenCore& t, double activeTime);
    void Finish(detail::TweenCore& t);

    std::vector<std::unique_ptr<detail::TweenCore>> m_Tweens;
    std::unordered_map<uint64_t, detail::TweenCore*> m_ById;
};

}  // namespace engine
