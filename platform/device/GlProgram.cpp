/*
 * Compiles a vertex and a fragment shader, links them and swaps the result in only after linking
 * succeeds, so a failed Build leaves the earlier program in use. Uniform locations are cached by
 * name and belong to one linked program, which is why a swap empties the cache.
 */
#include "platform/device/GlProgram.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/Log.h"

namespace eng {

namespace {
GLuint Compile(const std::string& name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one byte, so the buffer is a valid empty string even when the driver reports a
        // log length of 0.
        std::vector<char> text(std::max(len, 1));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        Log::ErrorF("shader ", name, (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)"),
                    " does not compile: ", text.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    name_ = name;
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The program still has both attached, so GL only marks them here and frees them when the
    // program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(std::max(len, 1));
        glGetProgramInfoLog(p, len, nullptr, text.data());
        Log::ErrorF("shader ", name, " does not link: ", text.data());
        glDeleteProgram(p);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = p;
    uniforms_.clear();
    return true;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    // A result of -1 is cached like any other, including one asked for before a program exists;
    // the next successful Build clears it.
    GLint loc = id_ ? glGetUniformLocation(id_, name) : -1;
    uniforms_.emplace(name, loc);
    return loc;
}

} // namespace eng
