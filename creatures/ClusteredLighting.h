#pragma once
// A developer view of the scene's light density: at first activation the scene's lights are
// counted per cell of a coarse grid (numClusters units per cell along each axis), and the screen is
// split into numClustersX x numClustersY clusters, each drawn in the grey of its cell's share of the
// lights (the z = 0 layer only). The overlay is hidden unless isShowOverlay is on (the inspector
// switches it); it takes no part in play.
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/content/Light.h"
#include "platform/media/Image.h"

class ClusteredLighting : public eng::Component {
    FACILITY_DECLARE(ClusteredLighting)
  public:
    // More cells than this are refused (a content slip would otherwise take the memory).
    static constexpr long long kMaxCells = 1 << 22;
    // More screen clusters than this are not drawn.
    static constexpr int kMaxScreenClusters = 4096;
    // Above every chapter canvas, below the loading screen's.
    static constexpr int kOverlaySortOrder = 900;

    // Cells along x, y, z; also the size of a cell in units along that axis.
    int numClustersX = 10;
    int numClustersY = 10;
    int numClustersZ = 10;
    // The scene's lights, gathered at first activation.
    std::vector<eng::Ref<eng::Light>> lights;
    // Shows the grey overlay over the screen (developer view; off by default).
    bool isShowOverlay = false;

    // The count of cell (clusterX, clusterY, 0) divided by the number of lights; 0 without lights
    // and for a cell outside the grid.
    float CalculateLightIntensity(int clusterX, int clusterY) const;
    // Lights counted in cell (x, y, z); 0 outside the grid.
    int ClusterCount(int x, int y, int z) const;
    // The cell of a world position, as whole cell coordinates (may lie outside the grid).
    glm::ivec3 CellOf(const eng::vec3& position) const;
    // Counts the scene's lights again into a fresh grid.
    void CountLights();
    // The overlay's canvas: child i (row by row from the bottom left) is screen cluster
    // (i % numClustersX, i / numClustersX). Null until first activation, or when there is no overlay.
    eng::SceneObject* Overlay() const { return overlay_.Get(); }

    void OnFirstActivate() override;
    // Follows isShowOverlay.
    void OnFrame() override;

  private:
    bool GridValid() const;
    void BuildOverlay();
    std::vector<int> clusters;
    eng::Ref<eng::SceneObject> overlay_;
};
