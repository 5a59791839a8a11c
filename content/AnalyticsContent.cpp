/*
 * Puts the analytics and social components on one scene object, then registers a callback that
 * builds their dump section. The callback captures nothing: it reads the static engine state
 * whenever it is called, so it needs neither the scene nor these components.
 */
#include "content/AnalyticsContent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Files.h"
#include "engine/platform/Network.h"
#include "engine/platform/Social.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/AnalyticSystem.h"
#include "game/services/FacebookManager.h"

namespace content {

using namespace engine;

void BuildAnalyticsContent(Scene& scene) {
    SceneObject& root = scene.CreateObject("Analytics");
    root.AddComponent<game::AnalyticSystem>();
    root.AddComponent<game::FacebookManager>();

    game::StateDump::Register("analytics", [] {
        // Starts as an array so that a run with no events gives [] rather than null.
        nlohmann::ordered_json events = nlohmann::ordered_json::array();
        for (const AnalyticsEvent& e : Analytics::Sent())
            events.push_back({{"name", e.Name}, {"params", e.Params}, {"time", e.GameTime}});
        nlohmann::ordered_json j;
        j["events"] = events;
        j["dropped"] = Analytics::DroppedEvents();
        // Named from the data directory: the dump is game state, and a session and its replay,
        // which play in different directories, reach the same state.
        std::string outbox = Analytics::OutboxPath();
        // The trailing slash makes the prefix test match whole directory names: with "data",
        // "data/out" becomes "out", while "data2/out" stays as it is.
        const std::string dir = Files::DataDirectory() + "/";
        if (outbox.rfind(dir, 0) == 0) outbox.erase(0, dir.size());
        j["outbox"] = outbox;
        j["connection"] = Network::IsReachable();
        j["social"] = {{"initialized", Social::IsInitialized()}, {"activations", Social::Activations()}};
        return j;
    });
}

}  // namespace content
