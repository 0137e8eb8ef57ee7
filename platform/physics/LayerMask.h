#pragma once
// A set of layers (0-31) as one bit each, for ray masks set in content. In a scene file a mask is
// either a whole number (the bits) or a list of layer numbers: "layerControl": [0, 7].
#include <cstdint>

#include "platform/content/Declaration.h"

namespace eng {

// Layer 2 is skipped by ray queries that do not name their layers.
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// The mask ray queries use by default: every layer but kIgnoreRaycastLayer.
constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

struct LayerMask {
    uint32_t bits = kAllLayers;
    constexpr operator uint32_t() const { return bits; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u); }
    // The mask of one layer; nothing for a layer outside 0-31.
    static constexpr LayerMask Only(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
};

template <> struct Codec<LayerMask> {
    static bool Read(const Json& j, LayerMask& v, LoadContext& ctx, const std::string& p);
    static Json Write(const LayerMask& v);
    static FieldKind Kind() { return FieldKind::Other; }
    static std::string Expected() { return "a layer mask: a whole number, or a list of layers 0-31"; }
};

} // namespace eng
