// Transform math the movement code leans on: Euler angles as reported, re-parenting, look rotation,
// and the vector helpers.
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/World.h"

using namespace eng;

namespace {
// Pins down the conventions of the transform helpers with worked values, then builds small
// hierarchies to check placement, lookup, active state and change notices. Forward is +z and a yaw
// of 90 turns it to +x. Euler angles and AngleBetween are in degrees, whereas the limit of
// RotateTowards is in radians. Vectors are compared by component within a tolerance, because most
// results pass through floating-point rotations.
void ExpectVec(const vec3& a, const vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(TransformMath, EulerRoundTripReportedIn0To360) {
    struct Case {
        vec3 in, reported;
    };
    Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{-10, 0, 0}, {350, 0, 0}},     {{10, 90, 0}, {10, 90, 0}},
        {{0, -90, 0}, {0, 270, 0}},   {{30, 200, 15}, {30, 200, 15}}, {{0, 720, 0}, {0, 0, 0}},
        {{45, 45, 45}, {45, 45, 45}}, {{0, 0, -30}, {0, 0, 330}},
    };
    for (auto& c : cases) {
        vec3 r = QuatToEuler(EulerToQuat(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(r[i], 0.0f);
            EXPECT_LT(r[i], 360.0f);
            // The difference is wrapped before it is compared, so 359.999 against an expected 0
            // counts as 0.001 off instead of nearly 360.
            float d = std::abs(WrapAngle180(r[i] - c.reported[i]));
            EXPECT_LT(d, 1e-2f) << "in " << c.in.x << "," << c.in.y << "," << c.in.z << " axis " << i;
        }
    }
}

TEST(TransformMath, YawTurnsForwardTowardsRightAndPitchLooksDown) {
    ExpectVec(EulerToQuat({0, 90, 0}) * vec3(0, 0, 1), {1, 0, 0});
    ExpectVec(EulerToQuat({90, 0, 0}) * vec3(0, 0, 1), {0, -1, 0});
    ExpectVec(RotateYaw(vec3(0, 0, 1), 90), {1, 0, 0});
}

TEST(TransformMath, LookRotationFacesTheDirection) {
    // The last two directions are parallel to the up axis, where a cross product with up is zero
    // and gives no sideways axis, so they test the degenerate case. {1, 1, 1} is not of unit
    // length, so the input need not be normalised.
    vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
    for (auto d : dirs)
        ExpectVec(LookRotation(d) * vec3(0, 0, 1), glm::normalize(d));
    ExpectVec(LookRotation({1, 0, 0}) * vec3(0, 1, 0), {0, 1, 0});
}

TEST(TransformMath, MoveTowardsNeverOvershoots) {
    ExpectVec(MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    ExpectVec(MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    // Start and target coincide, so the distance is zero and dividing by it to get a direction
    // would give NaN.
    ExpectVec(MoveTowards({1, 1, 1}, {1, 1, 1}, 3), {1, 1, 1});
}

TEST(TransformMath, RotateTowardsKeepsLengthAndLimitsAngle) {
    // The limit of kPi / 4 is 45 degrees, half of the 90 between the two vectors. The result keeps
    // the length 2 of the first vector, not the length 1 of the target.
    vec3 r = RotateTowards({0, 0, 2}, {1, 0, 0}, kPi / 4);
    EXPECT_NEAR(glm::length(r), 2.0f, 1e-5);
    EXPECT_NEAR(AngleBetween(r, {0, 0, 1}), 45.0f, 1e-3);
    // The limit is larger than the 90 degrees to go, so the turn ends on the target's direction,
    // still with length 2.
    ExpectVec(RotateTowards({0, 0, 2}, {1, 0, 0}, kPi), {2, 0, 0});
    // Opposite vectors still turn by the limit.
    EXPECT_NEAR(AngleBetween(RotateTowards({0, 0, 1}, {0, 0, -1}, 0.5f), {0, 0, 1}), 0.5f * kRad2Deg, 1e-2);
}

TEST(TransformMath, FlatDistanceAndZeroNormalise) {
    // Height is ignored: the differences in x and z are 3 and 4, which gives 5.
    EXPECT_FLOAT_EQ(FlatDistance({0, 5, 0}, {3, -2, 4}), 5.0f);
    // A length of 1e-6 already counts as zero, so tiny leftovers do not become a full unit
    // direction.
    EXPECT_EQ(NormalizedOrZero(vec3(1e-6f, 0, 0)), vec3(0));
    ExpectVec(NormalizedOrZero(vec3(0, 0, 3)), {0, 0, 1});
}

TEST(TransformHierarchy, ReparentingKeepsWorldPlacementUnlessAsked) {
    World w;
    auto& parent = w.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(EulerToQuat({0, 90, 0}));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    auto& child = w.CreateObject("Child");
    child.GetTransform().SetPosition({1, 2, 3});

    child.SetParent(&parent);
    ExpectVec(child.GetTransform().Position(), {1, 2, 3});
    // The parent's scale of 2 is made up for by a local scale of 0.5, which keeps the world scale
    // at 1.
    ExpectVec(child.GetTransform().LossyScale(), {1, 1, 1});
    ExpectVec(child.GetTransform().Forward(), {0, 0, 1});

    // Moving the parent carries the child.
    parent.GetTransform().SetPosition({20, 0, 0});
    // The parent moved by 10 along x, so the child goes from 1 to 11.
    ExpectVec(child.GetTransform().Position(), {11, 2, 3});

    // Detaching keeps the world placement too.
    child.SetParent(nullptr);
    ExpectVec(child.GetTransform().Position(), {11, 2, 3});

    // keepWorld = false keeps the local values instead.
    child.GetTransform().SetLocalPosition({0, 0, 1});
    child.SetParent(&parent, false);
    ExpectVec(child.GetTransform().LocalPosition(), {0, 0, 1});
    // Local {0, 0, 1} is doubled by the parent's scale to {0, 0, 2}, turned by its yaw of 90 to
    // {2, 0, 0}, and added to its position for {22, 0, 0}.
    ExpectVec(child.GetTransform().Position(), vec3(20, 0, 0) + vec3(2, 0, 0));
}

TEST(TransformHierarchy, ChildrenByIndexAndPath) {
    World w;
    auto& root = w.CreateObject("HUD");
    auto& panel = w.CreateObject("Panel", &root);
    auto& btn = w.CreateObject("Pick", &panel);
    EXPECT_EQ(root.Child(0), &panel);
    // An index outside the children, on either side, gives null.
    EXPECT_EQ(root.Child(1), nullptr);
    EXPECT_EQ(root.Child(-1), nullptr);
    // FindChild starts below the object it is called on, so the path leaves out HUD, while
    // FindByPath on the world begins with the root's name.
    EXPECT_EQ(root.FindChild("Panel/Pick"), &btn);
    EXPECT_EQ(w.FindByPath("HUD/Panel/Pick"), &btn);
    EXPECT_EQ(w.FindByPath("HUD/Nope"), nullptr);
    EXPECT_EQ(btn.Path(), "HUD/Panel/Pick");
}

TEST(TransformHierarchy, ReparentUnderInactiveParentDeactivates) {
    World w;
    auto scene = w.NewScene("S");
    auto& off = w.CreateObject("Off", nullptr, scene.get());
    auto& obj = w.CreateObject("Obj", nullptr, scene.get());
    w.ActivateScene(std::move(scene));
    off.SetActive(false);
    EXPECT_TRUE(obj.ActiveInHierarchy());
    obj.SetParent(&off);
    EXPECT_FALSE(obj.ActiveInHierarchy());
    // Only the parent was switched off, not obj itself, so leaving that parent makes it active
    // again, without a Tick.
    obj.SetParent(nullptr);
    EXPECT_TRUE(obj.ActiveInHierarchy());
}

// A listener hears of every change that can move a placement read since the last word, including
// ones made above it in the hierarchy and a change of its object's layer.
TEST(TransformListener, HearsOfEveryChangeAfterEachRead) {
    struct Count : TransformListener {
        int heard = 0;
        void TransformChanged(Transform&) override { ++heard; }
    };
    World world;
    SceneObject& root = world.CreateObject("Root");
    SceneObject& mid = world.CreateObject("Mid", &root);
    SceneObject& leaf = world.CreateObject("Leaf", &mid);
    Count count;
    Transform& t = leaf.GetTransform();
    t.SetListener(&count);
    // Returns how many notices the change causes. Reading Version() first arms the listener, since
    // changes that follow an unread one need not be told. Callers expect at least 1 because one
    // change may send several notices.
    auto heardAfter = [&](const std::function<void()>& change) {
        (void)t.Version(); // read: the next change must be told
        count.heard = 0;
        change();
        return count.heard;
    };
    EXPECT_GE(heardAfter([&] { t.SetLocalPosition(vec3(1, 0, 0)); }), 1);
    EXPECT_GE(heardAfter([&] { t.SetLocalScale(vec3(2)); }), 1);
    EXPECT_GE(heardAfter([&] { root.GetTransform().SetPosition(vec3(0, 3, 0)); }), 1);
    EXPECT_GE(heardAfter([&] { mid.GetTransform().SetLocalEulerAngles(vec3(0, 90, 0)); }), 1);
    EXPECT_GE(heardAfter([&] { t.SetParent(&root.GetTransform()); }), 1);
    EXPECT_GE(heardAfter([&] { leaf.SetLayer(5); }), 1);
    EXPECT_EQ(heardAfter([&] { leaf.SetLayer(5); }), 0) << "the same layer again changes nothing";
    // Told, then moved again above it unread: once read, the next change is told again.
    root.GetTransform().SetPosition(vec3(0, 4, 0));
    root.GetTransform().SetPosition(vec3(0, 5, 0));
    EXPECT_GE(heardAfter([&] { root.GetTransform().SetPosition(vec3(0, 6, 0)); }), 1);
    // The listener is detached while count is still alive: count is declared after world and so
    // destroyed first, which would leave the leaf pointing at a dead listener.
    t.SetListener(nullptr);
    EXPECT_EQ(heardAfter([&] { t.SetLocalPosition(vec3(0)); }), 0);
}
