#pragma once
// Conversions between the engine's glm types and Bullet's. Both are left-handed-agnostic plain
// vectors, so these copy components and never flip an axis.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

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

} // namespace eng
