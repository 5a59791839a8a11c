#pragma once
// The scene's analytics: the analytics service (it runs before every other component) and the
// social layer's manager, on one "Analytics" object. Registers the "analytics" dump section:
// {"events": [{"name", "params" (in the order added), "time" (game seconds)}] in the order
// sent, "dropped": events the outbox could not write, "outbox": its file (relative to the data directory), "connection": network
// reachability now, "social": {"initialized", "activations"}}.
namespace engine { class Scene; }

namespace content {

void BuildAnalyticsContent(engine::Scene& scene);

}  // namespace content
