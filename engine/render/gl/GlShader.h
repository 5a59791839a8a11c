#pragma once
// GlShader: a linked GL program and its uniform locations, looked up once by name.
// Shaders are written as "#version 330 core" but keep to what GLES 3.0 offers (no geometry
// stages, no uniform-location layouts, no texture buffers), so a phone port changes only the
// version line. Needs a current GL context.
#include "engine/render/gl/GlApi.h"

#include <cstddef>
#include <string>
#include <unordered_map>

namespace engine::gl {

// Enables attribute `loc` of the bound vertex array, read from the bound array buffer: `size`
// components of `type` at `offset` in vertices of `stride` bytes.
inline void VertexAttribute(GLuint loc, GLint size, GLenum type, GLboolean normalized, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
}

class Shader {
public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader();

    // Compiles and links; on failure logs the compiler's message under `name` and returns false.
    bool Build(const std::string& name, const char* vertex, const char* fragment);
    void Use() const { glUseProgram(m_Program); }
    GLint Uniform(const char* name);  // -1 when the program has no such active uniform
    GLuint Program() const { return m_Program; }

private:
    GLuint m_Program = 0;
    std::unordered_map<std::string, GLint> m_Uniforms;
};

}  // namespace engine::gl
