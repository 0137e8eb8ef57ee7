#include "platform/runtime/Math.h"

#include <cmath>

namespace eng {

quat EulerToQuat(const vec3& d) {
    quat qx = glm::angleAxis(d.x * kDeg2Rad, vec3(1, 0, 0));
    quat qy = glm::angleAxis(d.y * kDeg2Rad, vec3(0, 1, 0));
    quat qz = glm::angleAxis(d.z * kDeg2Rad, vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

float WrapAngle360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

float WrapAngle180(float a) {
    float r = WrapAngle360(a);
    return r > 180.0f ? r - 360.0f : r;
}

vec3 QuatToEuler(const quat& q) {
    // For R = Ry * Rx * Rz: R(1,2) = -sin x, R(0,2) = sin y cos x, R(2,2) = cos y cos x,
    // R(1,0) = cos x sin z, R(1,1) = cos x cos z. glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {WrapAngle360(x * kRad2Deg), WrapAngle360(y * kRad2Deg), WrapAngle360(z * kRad2Deg)};
}

quat LookRotation(const vec3& forward, const vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return IdentityQuat();
    vec3 f = forward / len;
    vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward is parallel to up: any right axis will do; pick one that keeps yaw stable.
        r = glm::cross(vec3(0, 0, -1) * glm::sign(f.y == 0 ? 1.0f : f.y), f);
        if (glm::length(r) < 1e-6f) r = vec3(1, 0, 0);
    }
    r = glm::normalize(r);
    vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

vec3 MoveTowards(const vec3& current, const vec3& target, float maxDelta) {
    vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDelta || dist < 1e-9f) return target;
    return current + d / dist * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

vec3 RotateTowards(const vec3& current, const vec3& target, float maxRadians) {
    float lc = glm::length(current), lt = glm::length(target);
    if (lc < 1e-9f || lt < 1e-9f) return current;
    vec3 a = current / lc, b = target / lt;
    float cosang = glm::clamp(glm::dot(a, b), -1.0f, 1.0f);
    float angle = std::acos(cosang);
    if (angle <= maxRadians || angle < 1e-7f) return b * lc;
    vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-7f) {
        // Opposite vectors: turn about up if possible, else about x.
        axis = std::abs(a.y) < 0.99f ? vec3(0, 1, 0) : vec3(1, 0, 0);
        axis = glm::normalize(axis - a * glm::dot(axis, a));
    } else {
        axis = glm::normalize(axis);
    }
    return glm::angleAxis(maxRadians, axis) * a * lc;
}

float FlatDistance(const vec3& a, const vec3& b) {
    return glm::length(vec2(a.x - b.x, a.z - b.z));
}

vec3 NormalizedOrZero(const vec3& v, float epsilon) {
    float l = glm::length(v);
    return l < epsilon ? vec3(0) : v / l;
}

quat Nlerp(const quat& a, const quat& b, float t) {
    quat bb = glm::dot(a, b) < 0 ? -b : b;
    quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

bool ApproxEqual(const vec3& a, const vec3& b, float epsilon) {
    return glm::length(a - b) < epsilon;
}

vec3 RotateYaw(const vec3& v, float yawDegrees) {
    return glm::angleAxis(yawDegrees * kDeg2Rad, vec3(0, 1, 0)) * v;
}

float AngleBetween(const vec3& a, const vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0;
    return std::acos(glm::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRad2Deg;
}

} // namespace eng
