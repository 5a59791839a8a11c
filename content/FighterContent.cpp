// The fighters' content: the player template.
#include "content/Layout.h"
#include "game/fighters/Grower.h"
#include "game/fighters/Player.h"

namespace content {

using namespace engine;

game::Player& BuildPlayerTemplate(Scene& scene, const SceneArt&) {
    SceneObject& t = scene.CreateTemplate("Player");
    t.SetTag("Slice");
    t.AddComponent<game::Grower>();
    return t.AddComponent<game::Player>();
}

}  // namespace content
