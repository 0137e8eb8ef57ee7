/*
 * Provides one shared do-nothing output, built on first use.
 */
#include "platform/media/AudioOutput.h"

namespace eng {

AudioOutput& AudioOutput::Null() {
    static AudioOutput none;
    return none;
}

} // namespace eng
