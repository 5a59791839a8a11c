// What can be cut: the prop templates.
#include "content/Layout.h"
#include "game/slicing/SlicedObject.h"

namespace content {

using namespace engine;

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

}  // namespace content
