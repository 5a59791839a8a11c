#include "engine/platform/Social.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

// The pending requests of one scene, answered after the scene's destruction phase. Every scene
// has one, made with the scene and freed with it, so a scene that goes away takes its pending
// callbacks with it and a new scene starts with none.
class SocialDispatcher final : public SceneSystem {
public:
    static SocialDispatcher* Find() {
        Scene* s = Scene::Current();
        return s ? s->System<SocialDispatcher>() : nullptr;
    }

    void Add(long long dueFrame, std::function<void()> callback) {
        m_Pending.push_back({dueFrame, std::move(callback)});
    }
    int Pending() const { return static_cast<int>(m_Pending.size()); }
    void Clear() { m_Pending.clear(); }

    void EndOfFrame() override {
        if (m_Pending.empty()) return;
        const long long now = Time::FrameCount();
        // Take the due ones out first: a callback may ask for another Init, which must wait
        // for a later frame.
        std::vector<std::function<void()>> due;
        for (size_t i = 0; i < m_Pending.size();) {
            if (m_Pending[i].Due <= now) {
                due.push_back(std::move(m_Pending[i].Callback));
                m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        for (auto& cb : due) Social::Complete(cb);
    }

private:
    struct Request {
        long long Due;
        std::function<void()> Callback;
    };
    std::vector<Request> m_Pending;
};

void AddSocialDispatcher(Scene& scene) { scene.AddSystem(std::make_unique<SocialDispatcher>()); }

void Social::Init(std::function<void()> onInitComplete) {
    ++Run().Social.InitRequests;
    if (Run().Social.InitFrames <= 0) return;  // never answers
    SocialDispatcher* d = SocialDispatcher::Find();
    if (!d) {
        Log::ErrorOnce("social-no-scene", "Social: Init with no scene; it will not complete");
        return;
    }
    d->Add(Time::FrameCount() + Run().Social.InitFrames, std::move(onInitComplete));
}

void Social::Complete(const std::function<void()>& callback) {
    Run().Social.Initialized = true;
    if (callback) callback();
}

int Social::PendingInits() {
    SocialDispatcher* d = SocialDispatcher::Find();
    return d ? d->Pending() : 0;
}

void Social::Reset() {
    Run().Social = {};
    if (SocialDispatcher* d = SocialDispatcher::Find()) d->Clear();
}

}  // namespace engine
