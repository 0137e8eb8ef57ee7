#pragma once
// One row of the cue table: which clip a sound cue plays.
#include "core/TypeSound.h"
#include "platform/media/AudioClip.h"

struct AllSound {
    TypeSound typeSound = TypeSound::BgMusic1;
    eng::AudioClipPtr audioClip;

    static void Declare(eng::RecordBuilder<AllSound>& b) {
        b.Field("typeSound", &AllSound::typeSound);
        b.Field("audioClip", &AllSound::audioClip);
    }
};
