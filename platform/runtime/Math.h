#pragma once
// Vector and rotation helpers the game's movement code uses. World axes: +X right, +Y up, +Z forward
// (left-handed). Euler angles are degrees; a rotation from Euler (x, y, z) applies roll about Z first,
// then pitch about X, then yaw about world Y (yaw outermost). Positive pitch looks down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline quat IdentityQuat() {
    return quat(1, 0, 0, 0);
}

// Rotation from Euler degrees (x pitch, y yaw, z roll).
quat EulerToQuat(const vec3& degrees);
// Euler degrees of a rotation, each reported in [0, 360).
vec3 QuatToEuler(const quat& q);
// Maps an angle in degrees into (-180, 180].
float WrapAngle180(float degrees);
// Maps an angle in degrees into [0, 360).
float WrapAngle360(float degrees);

// The rotation whose forward (+Z) points along `forward`, with `up` kept as close as possible.
quat LookRotation(const vec3& forward, const vec3& up = vec3(0, 1, 0));
// Steps from `current` towards `target` by at most `maxDelta`, never past it.
vec3 MoveTowards(const vec3& current, const vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
// Turns `current` towards `target` by at most `maxRadians`, keeping the length of `current`.
vec3 RotateTowards(const vec3& current, const vec3& target, float maxRadians);
// Distance on the ground plane (x, z), ignoring height.
float FlatDistance(const vec3& a, const vec3& b);
// The vector normalised, or zero when its length is below `epsilon`.
vec3 NormalizedOrZero(const vec3& v, float epsilon = 1e-5f);
// Normalised linear interpolation of rotations (shortest way), t in [0, 1].
quat Nlerp(const quat& a, const quat& b, float t);
// Equal within 1e-5 of length, as the game's "same point" tests mean.
bool ApproxEqual(const vec3& a, const vec3& b, float epsilon = 1e-5f);
// Rotates `v` about world up by `yawDegrees`.
vec3 RotateYaw(const vec3& v, float yawDegrees);
// Angle in degrees between two vectors, 0 for zero vectors.
float AngleBetween(const vec3& a, const vec3& b);

} // namespace eng
