#pragma once
// Internal to the physics folder: whether two placed shapes overlap deeper than a slop, answered in
// closed form for the pairs trigger volumes meet most (boxes, spheres and capsules with each other
// and with boxes; cylinders are left to the general test), so the general
// convex test (GJK with EPA's penetration depth, tens of thousands of instructions) only runs for
// the pairs these cannot settle. Shapes are the ones Bullet holds: a box's edges are rounded by its
// margin, a capsule is its segment grown by its radius.
#include <LinearMath/btTransform.h>
#include <cstdint>

#include "platform/physics/ShapeSpec.h"

namespace eng {

enum class OverlapAnswer { No, Yes, Unknown };

struct PlacedShape {
    const ShapeSpec& spec;
    const btTransform& pose; // of the shape's centre
    float margin;            // Bullet's margin of the shape built from `spec`
};

// Whether `a` and `b` overlap by more than `slop` metres, or Unknown for a pair it does not handle
// or a box pair within its edges' rounding of the answer. `witness`, kept by the caller for the
// pair (start at -1): which axis or face last showed the pair apart, tried first next time; it is
// only a hint, any value gives the same answer.
OverlapAnswer QuickOverlap(const PlacedShape& a, const PlacedShape& b, float slop, int8_t* witness = nullptr);

// Squared distance from the segment p0-p1 to the box of half sizes `half` centred on the origin,
// in the box's own axes.
float SegmentBoxDistanceSquared(const btVector3& p0, const btVector3& p1, const btVector3& half);
// Squared distance between the segments p0-p1 and q0-q1 (either may be a point).
float SegmentSegmentDistanceSquared(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                                    const btVector3& q1);

} // namespace eng
