// The templates that level set-up clones: the player and the props.
#include "content/Layout.h"
#include "game/fighters/Grower.h"
#include "game/fighters/Player.h"
#include "game/slicing/SlicedObject.h"

namespace content {

using namespace engine;

// The result follows the order of art.Props, one entry per prop, so an index means the same in
// both lists. The pointers don't own anything: each component belongs to its template and is valid
// only while that template lives.
std::vector<game::SlicedObject*> BuildPropTemplates(Scene& scene, const SceneArt& art) {
    std::vector<game::SlicedObject*> out;
    for (const auto& p : art.Props) {
        SceneObject& t = scene.CreateTemplate(p.Name);
        t.SetTag("Slice");
        AddMesh(t, p.Mesh, p.Materials);
        out.push_back(&t.AddComponent<game::SlicedObject>());
    }
    return out;
}

game::Player& BuildPlayerTemplate(Scene& scene, const SceneArt&) {
    SceneObject& t = scene.CreateTemplate("Player");
    t.SetTag("Slice");
    t.AddComponent<game::Grower>();
    return t.AddComponent<game::Player>();
}

}  // namespace content
