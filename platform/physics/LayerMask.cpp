/*
 * Reads a layer mask from JSON, as a number or a list of layers, and writes it as an ascending
 * list. A rejected value reports an error and leaves the mask as it was.
 */
#include "platform/physics/LayerMask.h"

namespace eng {

bool Codec<LayerMask>::Read(const Json& j, LayerMask& v, LoadContext& ctx, const std::string& p) {
    if (j.is_number_integer()) {
        int64_t bits = j.get<int64_t>();
        // Both the unsigned bits and a signed 32-bit value (-1 for everything) are accepted.
        if (bits < INT32_MIN || bits > int64_t(UINT32_MAX)) {
            ctx.Error(p, "expected " + Expected() + ", found " + Describe(j) + " (out of 32 bits)");
            return false;
        }
        // The conversion wraps modulo 2^32, so -1 becomes 0xFFFFFFFF, the same mask as 4294967295.
        v.bits = static_cast<uint32_t>(bits);
        return true;
    }
    if (j.is_array()) {
        uint32_t bits = 0;
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& e = j[i];
            if (!e.is_number_integer() || e.get<int64_t>() < 0 || e.get<int64_t>() > 31) {
                ctx.Error(p + "/" + std::to_string(i), "expected a layer 0-31, found " + Describe(e));
                return false;
            }
            // [0, 7] gives 1 | 128 = 129. A repeated layer changes nothing, and an empty list
            // gives a mask of no layers.
            bits |= 1u << e.get<int>();
        }
        v.bits = bits;
        return true;
    }
    ctx.Error(p, "expected " + Expected() + ", found " + Describe(j));
    return false;
}

Json Codec<LayerMask>::Write(const LayerMask& v) {
    Json layers = Json::array();
    for (int i = 0; i < 32; ++i)
        if (v.Contains(i)) layers.push_back(i);
    return layers;
}

} // namespace eng
