#pragma once
// Internal to the physics folder: conversions between the engine's glm types and Bullet's. Both are
// left-handed-agnostic plain vectors, so these copy components and never flip an axis.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <cstring>

#include "platform/runtime/Math.h"

namespace eng {

inline btVector3 ToBt(const vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline vec3 ToGlm(const btVector3& v) {
    return vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline quat ToGlm(const btQuaternion& q) {
    return quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const quat& rotation, const vec3& position) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// Bit-equal matrices: a pose taken in before is the pose now.
inline bool SameMatrix(const glm::mat4& a, const glm::mat4& b) {
    return std::memcmp(&a[0][0], &b[0][0], sizeof(glm::mat4)) == 0;
}

// Per-object friction; Bullet multiplies the two of a contact, so a contact has about 0.56.
constexpr float kFriction = 0.75f;

} // namespace eng
