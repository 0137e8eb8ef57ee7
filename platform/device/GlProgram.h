#pragma once
// A linked GLSL program with its uniforms looked up by name once. Compile and link errors are
// logged with the program's name and the driver's message.
#include <string>
#include <unordered_map>

#include "platform/device/Gl.h"
#include "platform/runtime/Math.h"

namespace eng {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false (and an error in the log) when the driver refuses.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Use() const { glUseProgram(id_); }
    GLuint Id() const { return id_; }
    // The location of a uniform, -1 when the program has none of that name (set calls then do nothing).
    GLint Uniform(const char* name);

    void Set(const char* name, int v) { glUniform1i(Uniform(name), v); }
    void Set(const char* name, float v) { glUniform1f(Uniform(name), v); }
    void Set(const char* name, const vec2& v) { glUniform2f(Uniform(name), v.x, v.y); }
    void Set(const char* name, const vec3& v) { glUniform3f(Uniform(name), v.x, v.y, v.z); }
    void Set(const char* name, const vec4& v) { glUniform4f(Uniform(name), v.x, v.y, v.z, v.w); }
    void Set(const char* name, const glm::mat4& m) {
        glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, &m[0][0]);
    }

  private:
    GLuint id_ = 0;
    std::string name_;
    std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace eng
