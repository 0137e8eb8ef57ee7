/*
 * Counts the scene's lights into a flat array of grid cells and paints the bottom layer as a grey
 * screen overlay. CountLights must run before BuildOverlay, which reads the counts through
 * CalculateLightIntensity. The greys are computed once while building; after that, each frame only
 * matches the overlay's visibility to isShowOverlay.
 */
#include "creatures/ClusteredLighting.h"

#include <cmath>
#include <string>

#include "platform/media/Canvas.h"
#include "platform/media/UiRect.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(ClusteredLighting, eng::Component) {
    d.Field("numClustersX", &ClusteredLighting::numClustersX);
    d.Field("numClustersY", &ClusteredLighting::numClustersY);
    d.Field("numClustersZ", &ClusteredLighting::numClustersZ);
    d.Field("lights", &ClusteredLighting::lights);
    d.Field("isShowOverlay", &ClusteredLighting::isShowOverlay);
}

bool ClusteredLighting::GridValid() const {
    // The cast makes the product 64-bit: 2000 cells per axis give 8,000,000,000, too large for a
    // 32-bit int but correctly compared with the limit of 4,194,304.
    return numClustersX > 0 && numClustersY > 0 && numClustersZ > 0 &&
           static_cast<long long>(numClustersX) * numClustersY * numClustersZ <= kMaxCells;
}

glm::ivec3 ClusteredLighting::CellOf(const eng::vec3& p) const {
    // Real division: a light at x = -0.5 lies in cell -1 (outside), not in cell 0.
    auto cell = [](float v, int size) {
        // The same number is both cell size and cell count, so a size of 10 covers 0 up to 100
        // units: x = 25 gives cell 2, x = 100 gives cell 10, already outside. A size of zero or
        // less yields -1 instead of a division by zero.
        return size > 0 ? static_cast<int>(std::floor(v / static_cast<float>(size))) : -1;
    };
    return {cell(p.x, numClustersX), cell(p.y, numClustersY), cell(p.z, numClustersZ)};
}

int ClusteredLighting::ClusterCount(int x, int y, int z) const {
    // The array is empty before the first count and after a refused grid, so both cases read as 0.
    if (clusters.empty() || x < 0 || y < 0 || z < 0 || x >= numClustersX || y >= numClustersY ||
        z >= numClustersZ)
        return 0;
    // x runs fastest, then y, then z: in a 10 x 10 x 10 grid, cell (3, 2, 1) is at (1 * 10 + 2) *
    // 10 + 3 = 123. CountLights must use the same formula.
    return clusters[(static_cast<size_t>(z) * numClustersY + y) * numClustersX + x];
}

float ClusteredLighting::CalculateLightIntensity(int clusterX, int clusterY) const {
    if (lights.empty()) return 0;
    // Lights outside the grid still count in the divisor: 3 of 12 lights in a cell give 0.25,
    // wherever the other 9 are.
    return static_cast<float>(ClusterCount(clusterX, clusterY, 0)) / static_cast<float>(lights.size());
}

void ClusteredLighting::CountLights() {
    // Replaces any list set through the registered field with the lights found in the world.
    lights.clear();
    for (eng::Light* light : GetWorld().FindObjectsOfType<eng::Light>())
        lights.emplace_back(light);
    // Cleared before the grid check, so a refused grid leaves no old counts behind.
    clusters.clear();
    if (!GridValid()) {
        eng::Log::ErrorF("ClusteredLighting on ", Object().Path(), ": a grid of ", numClustersX, " x ",
                         numClustersY, " x ", numClustersZ, " cells cannot be made; no light is counted");
        return;
    }
    clusters.assign(static_cast<size_t>(numClustersX) * numClustersY * numClustersZ, 0);
    for (auto& light : lights) {
        glm::ivec3 c = CellOf(light->GetTransform().Position());
        if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= numClustersX || c.y >= numClustersY ||
            c.z >= numClustersZ)
            continue;
        ++clusters[(static_cast<size_t>(c.z) * numClustersY + c.y) * numClustersX + c.x];
    }
}

void ClusteredLighting::OnFirstActivate() {
    CountLights();
    BuildOverlay();
}

void ClusteredLighting::BuildOverlay() {
    // Silent, because CountLights has already logged the bad grid.
    if (!GridValid()) return;
    if (numClustersX * numClustersY > kMaxScreenClusters) {
        eng::Log::ErrorF("ClusteredLighting on ", Object().Path(), ": ", numClustersX, " x ", numClustersY,
                         " screen clusters are too many to draw; no overlay");
        return;
    }
    eng::SceneObject& overlay = GetWorld().CreateObject("LightDensity", &Object());
    // Kept hidden while its cells are added; the last line applies the real setting.
    overlay.SetActive(false);
    overlay.AddComponent<eng::Canvas>().sortOrder = kOverlaySortOrder;
    overlay_ = &overlay;
    // Screen cluster (cx, cy) covers the cx-th column from the left and the cy-th row from the
    // bottom, as world y grows upwards.
    for (int cy = 0; cy < numClustersY; ++cy) {
        for (int cx = 0; cx < numClustersX; ++cx) {
            auto& cell =
                GetWorld().CreateObject("Cell" + std::to_string(cx) + "_" + std::to_string(cy), &overlay);
            auto& rect = cell.AddComponent<eng::UiRect>();
            // Anchors are fractions of the screen: with 10 columns, cx = 3 spans 0.3 to 0.4. The
            // zero sizeDelta adds nothing to that span.
            rect.anchorMin = {static_cast<float>(cx) / numClustersX, static_cast<float>(cy) / numClustersY};
            rect.anchorMax = {static_cast<float>(cx + 1) / numClustersX,
                              static_cast<float>(cy + 1) / numClustersY};
            rect.sizeDelta = {0, 0};
            auto& image = cell.AddComponent<eng::Image>();
            float g = CalculateLightIntensity(cx, cy);
            image.color = {g, g, g, 1};
            // Keeps the overlay from catching clicks meant for the interface beneath it.
            image.raycastTarget = false;
        }
    }
    overlay.SetActive(isShowOverlay);
}

void ClusteredLighting::OnFrame() {
    // Compares first, so SetActive is called only when the setting has changed.
    if (overlay_ && overlay_->ActiveSelf() != isShowOverlay) overlay_->SetActive(isShowOverlay);
}
