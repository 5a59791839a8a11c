#pragma once
// TweenManager: the tweens of one scene, stepped in the scene's tween phase.
//
// Made on first use: TweenManager::Get() finds the manager of Scene::Current() or makes one.
// It lives as a component on an inert template object of that scene (templates get no hooks
// and are not part of the scene tree), so it is freed with the scene and registered with it
// as a SceneSystem exactly as long as it exists. A new scene gets a fresh manager; nothing of
// an old scene's tweens carries over. Game code never needs it directly: Tween::* and
// TweenHandle reach it.
//
// Order within a step: tweens step in the order they were made, so of two tweens writing the
// same value the later one has the last word in a frame.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class TweenManager final : public Component, public SceneSystem {
public:
    // The current scene's manager, made if there is none yet; null when no scene exists.
    static TweenManager* Get();
    // The same without making one.
    static TweenManager* Find();

    ~TweenManager() override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<TweenManager>(); }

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

    Scene* m_Scene = nullptr;
    std::vector<std::unique_ptr<detail::TweenCore>> m_Tweens;
    std::unordered_map<uint64_t, detail::TweenCore*> m_ById;
    static inline uint64_t s_NextId = 1;  // ids are never reused, so an old handle stays inert
    static inline Ref<TweenManager> s_Instance;
};

}  // namespace engine
