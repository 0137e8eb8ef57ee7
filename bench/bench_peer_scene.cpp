// The peer scene, headless at the fixed 1/60 s step as fast as the machine goes: builds the scene,
// runs `warmup` frames, times `frames` more, then prints the navigation mesh's build, the run's
// counters and the frame rate. Parameters are `--key=value` (docs/peer-benchmark.md); an unknown key
// or a bad value exits with status 2.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/peer/PeerScene.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    peer::PeerParams params;
    std::string error;
    if (!params.Parse(args, error)) {
        std::fprintf(stderr, "bench_peer_scene: %s\n", error.c_str());
        return 2;
    }
    peer::PeerScene scene(params);
    if (!params.dumpLayout.empty() && !scene.Layout().WriteJson(params.dumpLayout, params, error)) {
        std::fprintf(stderr, "bench_peer_scene: %s\n", error.c_str());
        return 1;
    }
    std::printf("navmesh build_ms=%.2f polygons=%d\n", scene.NavBuildMs(), scene.Nav().PolygonCount());

    for (int i = 0; i < params.warmup; ++i)
        scene.Tick();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < params.frames; ++i)
        scene.Tick();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%s\n", scene.Stats().Line(params.frames).c_str());
    std::printf("frames=%d wall_s=%.4f fps=%.1f\n", params.frames, wall,
                wall > 0 ? params.frames / wall : 0.0);
    return 0;
}
