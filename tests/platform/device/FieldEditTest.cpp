// The inspector's field edits go through each field's codec: values it accepts land in the
// component, values it refuses leave the field alone and say why.
#include <gtest/gtest.h>

#include "platform/device/FieldEdit.h"
#include "platform/runtime/World.h"

using namespace eng;

namespace {
// One field for each kind of value edited here. The count starts at 3 rather than 0, so a refused
// edit that reset the field would be noticed.
class EditProbe : public Component {
    FACILITY_DECLARE(EditProbe)
  public:
    bool flag = false;
    int count = 3;
    float speed = 1.5f;
    vec3 offset{1, 2, 3};
    quat turn{1, 0, 0, 0};
    std::string label = "door";
};
} // namespace

FACILITY_REGISTER(EditProbe, Component) {
    d.Field("flag", &EditProbe::flag);
    d.Field("count", &EditProbe::count);
    d.Field("speed", &EditProbe::speed);
    d.Field("offset", &EditProbe::offset);
    d.Field("turn", &EditProbe::turn);
    d.Field("label", &EditProbe::label);
}

namespace {
struct Edit : ::testing::Test {
    World world;
    // The world owns the probe and must be declared before it.
    EditProbe& probe = world.CreateObject("P").AddComponent<EditProbe>();
    const ClassInfo& info = *ComponentRegistry::Get().Find("EditProbe");
    // The name must be one registered above: the lookup is dereferenced unchecked.
    const FieldInfo& F(const char* name) { return *info.FindField(name); }
};

TEST_F(Edit, AcceptedValuesLand) {
    std::string error;
    EXPECT_TRUE(FieldEdit::Set(probe, F("flag"), true, error)) << error;
    EXPECT_TRUE(FieldEdit::Set(probe, F("count"), 7, error)) << error;
    EXPECT_TRUE(FieldEdit::Set(probe, F("speed"), 2.25, error)) << error;
    EXPECT_TRUE(FieldEdit::Set(probe, F("offset"), Json::array({4, 5, 6}), error)) << error;
    // The field is a quaternion, but the edit takes three angles in degrees, here 90 about y.
    EXPECT_TRUE(FieldEdit::Set(probe, F("turn"), Json::array({0, 90, 0}), error)) << error;
    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.count, 7);
    EXPECT_FLOAT_EQ(probe.speed, 2.25f);
    EXPECT_EQ(probe.offset, vec3(4, 5, 6));
    // Rotations are edited as Euler degrees and read back the same way.
    Json back = FieldEdit::Get(probe, F("turn"));
    // Index 1 is the y angle. It has been through a quaternion and back, hence the tolerance.
    EXPECT_NEAR(back[1].get<float>(), 90, 1e-3f);
}

TEST_F(Edit, RefusedValuesLeaveTheFieldAndSayWhy) {
    std::string error;
    // A fraction is refused, not rounded to 1 or 2.
    EXPECT_FALSE(FieldEdit::Set(probe, F("count"), 1.5, error));
    EXPECT_EQ(probe.count, 3);
    EXPECT_NE(error.find("whole number"), std::string::npos) << error;
    // Emptied so that the last check can only be met by the second refusal's message.
    error.clear();
    // Text is not converted to a truth value, not even "yes".
    EXPECT_FALSE(FieldEdit::Set(probe, F("flag"), "yes", error));
    EXPECT_FALSE(probe.flag);
    EXPECT_FALSE(error.empty());
}

} // namespace
