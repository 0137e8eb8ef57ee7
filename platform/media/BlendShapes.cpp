/*
 * Gives bounds-checked access to the weights, logging a bad index instead of reading or writing
 * past the vector.
 */
#include "platform/media/BlendShapes.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/SceneObject.h"

namespace eng {

FACILITY_REGISTER(BlendShapes, Component) {
    d.Field("weights", &BlendShapes::weights);
}

float BlendShapes::GetWeight(int index) const {
    // With 3 weights, 0 to 2 pass; -1 and 3 are logged and read as 0.
    if (index >= 0 && index < Count()) return weights[index];
    Log::ErrorF("BlendShapes on ", Object().Path(), ": no shape ", index, " (", Count(), " shapes)");
    return 0;
}

void BlendShapes::SetWeight(int index, float weight) {
    if (index >= 0 && index < Count()) {
        weights[index] = weight;
        return;
    }
    Log::ErrorF("BlendShapes on ", Object().Path(), ": no shape ", index, " (", Count(), " shapes)");
}

} // namespace eng
