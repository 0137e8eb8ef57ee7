/*
 * Gives every sound cue a fixed number and a matching name for content.
 */
#pragma once
// The game's sound cues, 32-bit values as stored in content.
#include <cstdint>

#include "platform/content/Declaration.h"

// Content stores these numbers, so renumbering a cue would change what existing content refers to.
enum class TypeSound : int32_t {
    BgMusic1 = 0,
    BgMusic2 = 1,
    DoorReady = 2,
    DoorOpen = 3,
    PickItem = 4,
    KinhTuongVo = 5,
    CuaSat1 = 6,
    CuaSat2 = 7,
    TauHu = 8,
    PigIdle = 9,
    ClickUI = 10,
    Win = 11,
    Lose = 12,
    ClickColor = 13,
    ClickLight = 14,
    TuDap = 15,
};

// Names follow the order of the values: ClickUI is eleventh, value 10.
FACILITY_ENUM(TypeSound, "BgMusic1", "BgMusic2", "DoorReady", "DoorOpen", "PickItem", "KinhTuongVo",
              "CuaSat1", "CuaSat2", "TauHu", "PigIdle", "ClickUI", "Win", "Lose", "ClickColor", "ClickLight",
              "TuDap")
