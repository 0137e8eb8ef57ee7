#pragma once
// One spoken line: the entry of its text and its voice in every locale, in the order of the locales
// list (the file for locale 0 first).
#include <string>
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/media/AudioClip.h"

struct DataVoice {
    // String table and entry key of the line's text ("voice" / "Voice_DoctorIntro").
    std::string table = "voice";
    std::string entry;
    // The line spoken in each locale, by locale index.
    std::vector<eng::AudioClipPtr> clips;
    // Show the text while the line plays (a tutorial bubble already shows its own).
    bool showText = true;

    static void Declare(eng::RecordBuilder<DataVoice>& b) {
        b.Field("table", &DataVoice::table);
        b.Field("entry", &DataVoice::entry);
        b.Field("clips", &DataVoice::clips);
        b.Field("showText", &DataVoice::showText);
    }
};
