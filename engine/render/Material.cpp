/*
 * Makes materials on the heap for sharing, either from a name and colour or by duplicating every
 * field.
 */
#include "engine/render/Material.h"

namespace engine {

MaterialPtr Material::Create(std::string name, glm::vec4 color) {
    auto m = std::make_shared<Material>();
    m->Name = std::move(name);
    m->BaseColor = color;
    return m;
}

MaterialPtr Material::Copy() const { return std::make_shared<Material>(*this); }

}  // namespace engine
