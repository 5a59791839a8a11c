#pragma once
// Material: how a surface looks, shared between every renderer that shows it (an arena's
// centre material, a skin's body, the cut face of a sliced fighter). Renderers hold
// MaterialPtrs; changing a shared material changes every surface that uses it, so code that
// wants one surface alone to change gives it its own copy (Copy()).
// Plain state: the GL backend turns it into uniforms and textures.
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct Material;
using MaterialPtr = std::shared_ptr<Material>;

struct Material {
    std::string Name;
    glm::vec4 BaseColor{1, 1, 1, 1};  // linear RGBA; alpha counts only when Transparent
    glm::vec3 Emission{0};            // added to the lit colour
    std::string Texture;              // name of a texture asset multiplied into BaseColor; empty for none
    bool Unlit = false;               // shown in BaseColor alone, untouched by light
    bool Transparent = false;         // blended, drawn after the opaque surfaces
    float Metallic = 0;               // 0 matte .. 1 metal; a shading hint
    float Smoothness = 0.2f;          // 0 rough .. 1 mirror-like; a shading hint

    static MaterialPtr Create(std::string name, glm::vec4 color = glm::vec4(1));
    MaterialPtr Copy() const;
};

}  // namespace engine
