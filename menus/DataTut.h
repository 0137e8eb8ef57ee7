#pragma once
// One tutorial bubble: the entry of its line in the tutorial string table and its voice line.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/media/AudioClip.h"

struct DataTut {
    // Entry key of the bubble's line in the tutorial table ("Tut_1_2").
    std::string strTut;
    // Voice line played with the bubble (may be null).
    eng::AudioClipPtr audioTut;

    static void Declare(eng::RecordBuilder<DataTut>& b) {
        b.Field("strTut", &DataTut::strTut);
        b.Field("audioTut", &DataTut::audioTut);
    }
};
