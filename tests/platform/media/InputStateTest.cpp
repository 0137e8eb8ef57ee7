// The input state: what a frame sees of the pointer, and the joystick axes.
#include <gtest/gtest.h>

#include "platform/media/Canvas.h"
#include "platform/media/InputState.h"
#include "platform/media/UiJoystick.h"
#include "platform/media/UiSystem.h"

using namespace eng;

namespace {
// Samples the input in its frame hook, as the play HUD's first-touch check does.
struct FirstTouch : Component {
    // One entry per frame hook, so the index in this list is the number of the tick, counted from
    // 0.
    std::vector<bool> downs;
    void OnFrame() override { downs.push_back(InputState::Of(GetWorld())->PointerDownThisFrame()); }
};

struct InputStateTest : ::testing::Test {
    World world;
    // Constructing the state is what makes it the one that InputState::Of finds for this world.
    InputState input{world};
};
} // namespace

TEST_F(InputStateTest, DownThisFrameLastsOneFrame) {
    auto& probe = world.CreateObject("Hud").AddComponent<FirstTouch>();
    world.Tick();
    // The press is only queued here; the next tick turns it into what the frame sees.
    input.PressPointer({10, 10});
    world.Tick();
    EXPECT_TRUE(input.PointerHeld());
    world.Tick();
    EXPECT_TRUE(input.PointerHeld()) << "still held";
    EXPECT_FALSE(input.PointerDownThisFrame());
    input.ReleasePointer({10, 10});
    world.Tick();
    EXPECT_TRUE(input.PointerUpThisFrame());
    EXPECT_FALSE(input.PointerHeld());
    world.Tick();
    EXPECT_FALSE(input.PointerUpThisFrame());
    // The press was queued before the second tick, so just index 1 is true. The probe reads it in
    // that same tick, which means that input is applied before the components' frame hooks run.
    std::vector<bool> expected = {false, true, false, false, false};
    EXPECT_EQ(probe.downs, expected);
}

TEST_F(InputStateTest, TapBetweenFramesIsSeenWholeInOneFrame) {
    // A press and a release that fall between two frames must not cancel out. The frame reports
    // both edges, keeps them in order in its events, and ends with the pointer not held.
    input.TapPointer({100, 200});
    EXPECT_FALSE(input.PointerDownThisFrame()) << "nothing changes before the frame's input step";
    world.Tick();
    EXPECT_TRUE(input.PointerDownThisFrame());
    EXPECT_TRUE(input.PointerUpThisFrame());
    EXPECT_FALSE(input.PointerHeld());
    ASSERT_EQ(input.FrameEvents().size(), 2u);
    EXPECT_EQ(input.FrameEvents()[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(input.FrameEvents()[1].kind, PointerEvent::Kind::Up);
}

TEST_F(InputStateTest, DeltaIsMovementNotTheJumpOfANewTouch) {
    input.PressPointer({100, 100});
    input.MovePointer({110, 100});
    input.MovePointer({115, 90});
    world.Tick();
    // The sum of the frame's moves counted from the press: (115, 90) minus (100, 100). The press
    // itself adds nothing.
    EXPECT_EQ(input.PointerDelta(), vec2(15, -10));
    world.Tick();
    EXPECT_EQ(input.PointerDelta(), vec2(0));
    // The touch ends and a new one starts far away within one frame. The position jumps by (785,
    // 510), but nothing was dragged, so the delta must stay 0.
    input.ReleasePointer({115, 90});
    input.PressPointer({900, 600});
    world.Tick();
    EXPECT_EQ(input.PointerDelta(), vec2(0));
    EXPECT_EQ(input.PointerPosition(), vec2(900, 600));
}

TEST_F(InputStateTest, LostReleaseIsMadeUpAndStrayReleaseIgnored) {
    // Four inputs go in but three events come out. The release with nothing held is dropped, and
    // the second press first gets an Up of its own, so that Down and Up always alternate here.
    input.ReleasePointer({5, 5});
    input.PressPointer({1, 1});
    input.PressPointer({2, 2}); // the device lost the release in between
    world.Tick();
    const auto& e = input.FrameEvents();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(e[1].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(e[2].kind, PointerEvent::Kind::Down);
    EXPECT_TRUE(input.PointerHeld());
}

TEST_F(InputStateTest, JoystickAxesClampPerAxisAndStay) {
    struct Case {
        vec2 set, expected;
    };
    // Each axis is cut to the range -1 to 1 by itself: (3, -7) gives (1, -1), and (1, 1) passes
    // unchanged although it is longer than 1. The round limit belongs to the on-screen stick, not
    // to this state.
    const Case cases[] = {
        {{0.5f, -0.25f}, {0.5f, -0.25f}}, {{3, -7}, {1, -1}}, {{1, 1}, {1, 1}}, {{-1.5f, 0}, {-1, 0}}};
    for (const Case& c : cases) {
        input.SetJoystick(c.set);
        // Two ticks, because the axes are a level and not a one-frame event: they must hold until
        // they are set again.
        world.Tick();
        world.Tick();
        EXPECT_EQ(input.Joystick(), c.expected) << c.set.x << ", " << c.set.y;
        EXPECT_EQ(input.Horizontal(), c.expected.x);
        EXPECT_EQ(input.Vertical(), c.expected.y);
    }
}

TEST_F(InputStateTest, EachWorldHasItsOwn) {
    World other;
    EXPECT_EQ(InputState::Of(world), &input);
    EXPECT_EQ(InputState::Of(other), nullptr);
    {
        // Lives in a block of its own so that its destructor runs before the last check, which
        // expects the other world to have no input state again.
        InputState second(other);
        second.SetJoystick({1, 0});
        EXPECT_EQ(InputState::Of(other), &second);
        EXPECT_EQ(input.Joystick(), vec2(0));
    }
    EXPECT_EQ(InputState::Of(other), nullptr);
}

namespace {
struct UiJoystickTest : ::testing::Test {
    World world;
    InputState input{world};
    UiSystem ui{world, input};
    SceneObject& canvas = world.CreateObject("HUD");
    SceneObject& stickObject = world.CreateObject("Joystick", &canvas);
    UiJoystick& stick = stickObject.AddComponent<UiJoystick>();
    SceneObject& knob = world.CreateObject("Knob", &stickObject);

    void SetUp() override {
        canvas.AddComponent<Canvas>();
        // 300 x 300 centred at canvas (300, 300): screen centre (200, 520) at the headless 2/3 scale.
        auto& r = stickObject.AddComponent<UiRect>();
        // The pivot set next makes the pinned position the centre of the rect. On screen that is
        // 300 * 2/3 = 200 from the left and 200 from the bottom, so y = 720 - 200 = 520.
        r.Pin({0, 0}, {300, 300}, {300, 300});
        r.pivot = {0.5f, 0.5f};
        stick.radius = 150; // 100 screen pixels
        stick.handle = Ref<UiRect>(&knob.AddComponent<UiRect>());
    }
};
} // namespace

TEST_F(UiJoystickTest, DragSetsAxesClampedToTheCircleAndReleaseCentres) {
    struct Case {
        vec2 pointer, axes;
    };
    // Axes are the offset from the stick's centre divided by the 100 pixel radius. For (400, 720)
    // the offset is (200, 200) with a length of about 283, so it is shortened to length 1, or
    // 0.70711 per axis, and y changes sign because screen y runs down.
    const Case cases[] = {
        {{250, 520}, {0.5f, 0}},             // half way right
        {{200, 420}, {0, 1}},                // full up (screen y is down)
        {{200, 820}, {0, -1}},               // far down: clamped to full
        {{400, 720}, {0.70711f, -0.70711f}}, // far diagonal: on the circle, not the square
    };
    input.PressPointer({200, 520});
    world.Tick();
    EXPECT_EQ(stick.Axes(), vec2(0));
    // The cases share one drag with no release between them. Each result depends on the distance
    // to the centre, not on where the pointer was before.
    for (const Case& c : cases) {
        input.MovePointer(c.pointer);
        world.Tick();
        EXPECT_NEAR(stick.Horizontal(), c.axes.x, 1e-4) << c.pointer.x << ", " << c.pointer.y;
        EXPECT_NEAR(stick.Vertical(), c.axes.y, 1e-4) << c.pointer.x << ", " << c.pointer.y;
        EXPECT_EQ(input.Joystick(), stick.Axes()) << "the stick writes the world's axes";
    }
    // The knob moves in canvas units, so it uses the radius of 150 and not the 100 screen pixels:
    // about 106 for the last case.
    EXPECT_NEAR(knob.GetComponent<UiRect>()->anchoredPosition.x, 0.70711f * 150, 1e-2) << "the knob follows";
    input.ReleasePointer({400, 720});
    world.Tick();
    EXPECT_EQ(stick.Axes(), vec2(0));
    EXPECT_EQ(knob.GetComponent<UiRect>()->anchoredPosition, vec2(0));
}

TEST_F(UiJoystickTest, KeyboardAxesReachMovementThroughTheStick) {
    // The stick reads the world's axes instead of keeping its own, so a value written by anything
    // else shows through it at once, without a tick.
    input.SetJoystick({0, 1});
    EXPECT_EQ(stick.Vertical(), 1.0f);
}

TEST_F(UiJoystickTest, HidingTheStickMidDragCentresIt) {
    input.PressPointer({200, 520});
    input.MovePointer({250, 520});
    world.Tick();
    EXPECT_GT(stick.Horizontal(), 0);
    // No release is ever sent. The stick has to centre the axes because it was hidden, or the 0.5
    // from the drag would stay in the world's input and movement would go on.
    stickObject.SetActive(false);
    world.Tick();
    EXPECT_EQ(input.Joystick(), vec2(0));
}
