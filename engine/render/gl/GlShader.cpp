/*
 * Turns a vertex and a fragment source into one linked GL program and remembers its uniform
 * locations. Build compiles both stages through Compile, which adapts the version line with
 * ForThisGl first, and leaves m_Program set only on success. Uniform queries that program, so
 * Build has to succeed before it.
 */
#include "engine/render/gl/GlShader.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {

// WebGL 2 speaks GLSL ES 3.00: the same language once the version line says so and float and
// int get a precision (a shader's own precision lines still override it below).
std::string ForThisGl(const char* src) {
    std::string text = src;
#ifdef __EMSCRIPTEN__
    const std::string desktop = "#version 330 core";
    if (text.compare(0, desktop.size(), desktop) == 0)
        text.replace(0, desktop.size(), "#version 300 es\nprecision highp float;\nprecision highp int;");
#endif
    return text;
}

GLuint Compile(const std::string& name, GLenum type, const char* source) {
    const std::string text = ForThisGl(source);
    const char* src = text.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The extra zeroed byte keeps the text terminated even when the driver reports a length of
        // 0.
        std::vector<char> log(static_cast<size_t>(len) + 1);
        glGetShaderInfoLog(s, len, nullptr, log.data());
        Log::Error("shader ", name, (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"), ": ", log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

Shader::~Shader() {
    if (m_Program) glDeleteProgram(m_Program);
}

bool Shader::Build(const std::string& name, const char* vertex, const char* fragment) {
    // Both stages compile before either is checked, so one run logs the errors of both.
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vs);
    glAttachShader(m_Program, fs);
    glLinkProgram(m_Program);
    // GL only marks an attached shader for deletion, so these go away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(m_Program, sizeof log, nullptr, log);
        Log::Error("shader ", name, " (link): ", log);
        glDeleteProgram(m_Program);
        // Keeps the destructor from deleting the same name again.
        m_Program = 0;
        return false;
    }
    return true;
}

GLint Shader::Uniform(const char* name) {
    auto it = m_Uniforms.find(name);
    if (it != m_Uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(m_Program, name);
    // A miss is cached too: -1 is returned next time without asking GL.
    m_Uniforms.emplace(name, loc);
    return loc;
}

}  // namespace engine::gl
