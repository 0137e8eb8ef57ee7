#pragma once
// Batches textured, coloured triangles in screen pixels (origin top-left, y down) and draws them
// with alpha blending, one draw call per run of the same texture. Text glyphs
// use the same batch with a distance-field texture.
#include <vector>

#include "platform/device/Gl.h"
#include "platform/device/GlProgram.h"
#include "platform/runtime/Math.h"

namespace eng {

class Batch2D {
  public:
    // Plain: colour only (no texture is read); Image: texture x colour; Field: distance-field text.
    enum class Mode { Plain, Image, Field };

    Batch2D();
    ~Batch2D();
    Batch2D(const Batch2D&) = delete;
    Batch2D& operator=(const Batch2D&) = delete;

    bool Ready() const { return plain_.Id() && image_.Id() && field_.Id(); }
    // Starts a frame on a screen of `pixels`.
    void Begin(const glm::ivec2& pixels);
    // A rectangle with corners and texture coordinates (uv at min = top-left corner).
    void Quad(GLuint texture, Mode mode, const vec2& min, const vec2& max, const vec2& uvMin,
              const vec2& uvMax, const vec4& color);
    // A triangle fan around point 0.
    void Fan(GLuint texture, Mode mode, const std::vector<vec2>& points, const std::vector<vec2>& uvs,
             const vec4& color);
    // Draws what is batched.
    void Flush();
    // Draw calls issued since Begin.
    int DrawCalls() const { return draws_; }

  private:
    struct Vertex {
        vec2 position;
        vec2 uv;
        vec4 color;
    };
    void Use(GLuint texture, Mode mode);
    void Push(const vec2& p, const vec2& uv, const vec4& c);

    GlProgram plain_;
    GlProgram image_;
    GlProgram field_;
    Mode mode_ = Mode::Plain;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    GLuint texture_ = 0;
    glm::ivec2 screen_{1};
    int draws_ = 0;
};

} // namespace eng
