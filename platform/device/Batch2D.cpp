#include "platform/device/Batch2D.h"

#include <cstddef>

namespace eng {

namespace {
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = int(aMode + 0.5);
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    if (vMode == 1) {
        // Distance field: 0.5 is the outline; smooth over about one screen pixel.
        float d = texture(uTexture, vUv).r;
        float w = max(fwidth(d) * 0.75, 1e-4);
        float a = smoothstep(0.5 - w, 0.5 + w, d);
        outColor = vec4(vColor.rgb, vColor.a * a);
    } else {
        outColor = texture(uTexture, vUv) * vColor;
    }
    if (outColor.a <= 0.0) discard;
}
)";
} // namespace

Batch2D::Batch2D() {
    if (!program_.Build("ui", kVertex, kFragment)) return;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, mode));
    glBindVertexArray(0);
}

Batch2D::~Batch2D() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void Batch2D::Begin(const glm::ivec2& pixels) {
    screen_ = glm::max(pixels, glm::ivec2(1));
    vertices_.clear();
    texture_ = 0;
    draws_ = 0;
}

void Batch2D::Use(GLuint texture) {
    if (texture != texture_ && !vertices_.empty()) Flush();
    texture_ = texture;
}

void Batch2D::Push(const vec2& p, const vec2& uv, const vec4& c, Mode m) {
    vertices_.push_back({p, uv, c, float(m)});
}

void Batch2D::Quad(GLuint texture, Mode mode, const vec2& a, const vec2& b, const vec2& ua, const vec2& ub,
                   const vec4& color) {
    if (color.a <= 0 || b.x <= a.x || b.y <= a.y) return;
    Use(texture);
    Push(a, ua, color, mode);
    Push({b.x, a.y}, {ub.x, ua.y}, color, mode);
    Push(b, ub, color, mode);
    Push(a, ua, color, mode);
    Push(b, ub, color, mode);
    Push({a.x, b.y}, {ua.x, ub.y}, color, mode);
}

void Batch2D::Fan(GLuint texture, Mode mode, const std::vector<vec2>& points, const std::vector<vec2>& uvs,
                  const vec4& color) {
    if (color.a <= 0 || points.size() < 3) return;
    Use(texture);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        Push(points[0], uvs[0], color, mode);
        Push(points[i], uvs[i], color, mode);
        Push(points[i + 1], uvs[i + 1], color, mode);
    }
}

void Batch2D::Flush() {
    if (vertices_.empty() || !Ready()) {
        vertices_.clear();
        return;
    }
    program_.Use();
    program_.Set("uScreen", vec2(screen_));
    program_.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glBindVertexArray(0);
    ++draws_;
    vertices_.clear();
}

} // namespace eng
