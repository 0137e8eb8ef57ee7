// Sliders: code sets values silently, the player's press and drag fire the value-changed call.
#include <gtest/gtest.h>

#include "platform/media/Canvas.h"
#include "platform/media/Slider.h"
#include "platform/media/UiSystem.h"

using namespace eng;

namespace {
// Stands in for the settings controller: its operation reads the slider, as the game's does.
class UiSliderSettings : public Component {
    FACILITY_DECLARE(UiSliderSettings)
  public:
    // Must be set before the operation runs, because SettingSensitivity reads through it.
    Ref<Slider> slider;
    // Holds the slider's value as seen during each call, which shows whether the value is stored
    // before the call goes out.
    std::vector<float> saved;
    void SettingSensitivity() { saved.push_back(slider->Value()); }
};
} // namespace

FACILITY_REGISTER(UiSliderSettings, Component) {
    d.Op("SettingSensitivity", &UiSliderSettings::SettingSensitivity);
}

namespace {
struct UiSliderTest : ::testing::Test {
    World world;
    InputState input{world};
    UiSystem ui{world, input};
    SceneObject& canvas = world.CreateObject("Canvas");
    SceneObject& object = world.CreateObject("Sensitivity", &canvas);
    Slider& slider = object.AddComponent<Slider>();
    UiSliderSettings& settings = world.CreateObject("Settings").AddComponent<UiSliderSettings>();
    // Counts calls to the handler added in code, next to the bound operation, so a test can see
    // that both fire equally often.
    int handled = 0;

    void SetUp() override {
        canvas.AddComponent<Canvas>();
        ui.SetScreenSize({1920, 1080});
        // 1000 px wide from x 460 to 1460, rows 490-590 on screen.
        object.AddComponent<UiRect>().Pin({0.5f, 0.5f}, {0, 0}, {1000, 100});
        settings.slider = Ref<Slider>(&slider);
        // Binds the operation as content would, by target, class name and registered operation.
        slider.onValueChanged.target = Ref<Component>(&settings);
        slider.onValueChanged.className = "UiSliderSettings";
        slider.onValueChanged.op =
            ComponentRegistry::Get().Find("UiSliderSettings")->FindOp("SettingSensitivity");
        slider.valueChanged.Add(&settings, [this] { ++handled; });
    }
    void Frame() { world.Tick(); }
};
} // namespace

TEST_F(UiSliderTest, SetValueFromCodeFiresNothing) {
    slider.SetValue(0.5f);
    // The range is 0 to 1 until the test changes it below, so 2 becomes 1.
    slider.SetValue(2.0f);
    EXPECT_EQ(slider.Value(), 1.0f) << "clamped to the range";
    slider.minValue = 1;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    // Whole numbers round 3.6 to 4, which lies (4 - 1) / (10 - 1) = 1/3 along the range.
    slider.SetValue(3.6f);
    EXPECT_EQ(slider.Value(), 4.0f);
    EXPECT_NEAR(slider.NormalizedValue(), 1.0f / 3.0f, 1e-6);
    // A frame passes first, so a call that was merely delayed would show up too.
    Frame();
    EXPECT_TRUE(settings.saved.empty());
    EXPECT_EQ(handled, 0);
}

TEST_F(UiSliderTest, PressAndDragFireOnEveryChange) {
    // (710 - 460) / 1000 = 0.25; the press alone sets the value, without any movement.
    input.PressPointer({710, 540}); // a quarter along
    Frame();
    ASSERT_EQ(settings.saved.size(), 1u);
    EXPECT_NEAR(settings.saved[0], 0.25f, 1e-5) << "the operation sees the new value";
    // (1210 - 460) / 1000 = 0.75. The change in y has no effect on a horizontal slider.
    input.MovePointer({1210, 560});
    Frame();
    input.MovePointer({1210, 500}); // straight up: same value, no call
    Frame();
    input.MovePointer({5000, 500}); // far past the end: capped at the maximum
    // The release adds no call of its own: the three calls are the press and the two moves that
    // changed the value.
    input.ReleasePointer({5000, 500});
    Frame();
    ASSERT_EQ(settings.saved.size(), 3u);
    EXPECT_NEAR(settings.saved[1], 0.75f, 1e-5);
    EXPECT_EQ(settings.saved[2], 1.0f);
    EXPECT_EQ(handled, 3);
}

TEST_F(UiSliderTest, DirectionsAndWholeNumbersMapThePointer) {
    struct Case {
        SliderDirection direction;
        vec2 size, at;
        float min, max;
        bool whole;
        // At x 560 the pointer is 0.1 along, or 0.9 from the right. On a range of 10, x 1300 gives
        // 8.4, rounded to 8. A range from 2 down to 0 gives 2 - 0.1 * 2 = 1.8.
        float expected;
    };
    // Rectangles centred on (960, 540).
    const Case cases[] = {
        {SliderDirection::LeftToRight, {1000, 100}, {560, 540}, 0, 1, false, 0.1f},
        {SliderDirection::RightToLeft, {1000, 100}, {560, 540}, 0, 1, false, 0.9f},
        {SliderDirection::BottomToTop, {100, 1000}, {960, 940}, 0, 1, false, 0.1f},
        {SliderDirection::TopToBottom, {100, 1000}, {960, 940}, 0, 1, false, 0.9f},
        {SliderDirection::LeftToRight, {1000, 100}, {1300, 540}, 0, 10, true, 8},
        {SliderDirection::LeftToRight, {1000, 100}, {560, 540}, 2, 0, false, 1.8f},
    };
    for (const Case& c : cases) {
        slider.direction = c.direction;
        // The rectangle is pinned at its centre, so a new size leaves it centred on (960, 540).
        object.GetComponent<UiRect>()->sizeDelta = c.size;
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.wholeNumbers = c.whole;
        // Starts from the larger end of the range, which no case expects as its result, so a tap
        // that did nothing would fail.
        slider.SetValue(c.max > c.min ? c.max : c.min); // start somewhere the tap must change
        // Press and release both come before the frame, and the tap must still set the value.
        input.TapPointer(c.at);
        Frame();
        EXPECT_NEAR(slider.Value(), c.expected, 1e-4) << static_cast<int>(c.direction) << " at " << c.at.x;
    }
}

TEST_F(UiSliderTest, NonInteractableSliderIgnoresThePlayer) {
    // The group sits on the canvas, so it gates the slider below it without touching the slider's
    // own settings.
    canvas.AddComponent<UiGroup>().interactable = false;
    input.PressPointer({710, 540});
    input.MovePointer({1210, 540});
    input.ReleasePointer({1210, 540});
    Frame();
    // Still the starting value, though the pointer went through a full press, move and release.
    EXPECT_EQ(slider.Value(), 0.0f);
    EXPECT_TRUE(settings.saved.empty());
}
