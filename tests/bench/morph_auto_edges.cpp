// The morphing editor's automatic triangulation: a grid over a 512 × 512
// picture gets 200 nodes at random places and is triangulated (merging,
// corner nodes, point insertion, validation and edge flips), against one
// validation of the mesh that comes out (the triangles rebuilt from the
// edges and counted). Prints the time of both and their ratio.
//
//   bench_morph_auto_edges [runs]    (default 20 runs)
#include "BenchMain.h"

#include "trophies/MorphingGrid.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

HM_BENCH(morph_auto_edges)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    TiXmlDocument doc;
    doc.Parse("<MorphingGrid name='bench'><clientrect x='0' y='0' width='532' height='532'/></MorphingGrid>");
    MorphingGrid grid("bench", doc.RootElement());

    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return float((seed >> 16) & 0x7FFF) / 32768.0f * 511.0f;
    };
    double autoSeconds = 0.0, validateSeconds = 0.0;
    std::size_t edges = 0;
    for (int r = 0; r < runs; ++r) {
        grid.nodes.clear();
        grid.SetMode(MorphingGrid::AddingNodes);
        for (int i = 0; i < 200; ++i) {
            MorphingGrid::Node node;
            node.position = Vector3(next(), next(), 0.0f);
            grid.AddNode(node);
        }
        auto start = std::chrono::steady_clock::now();
        grid.AutoEdges();
        autoSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        edges += grid.GetEdges().size();
        if (!grid.IsValid()) {
            std::fprintf(stderr, "run %d: the triangulation is not valid\n", r);
            return 1;
        }
        start = std::chrono::steady_clock::now();
        grid.Validate();
        validateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("auto edges, 200 nodes: %.3f ms (%zu edges on average)\n", autoSeconds / runs * 1e3,
                edges / std::size_t(runs));
    std::printf("one validation of the result: %.3f ms\n", validateSeconds / runs * 1e3);
    std::printf("ratio: %.1f\n", validateSeconds > 0.0 ? autoSeconds / validateSeconds : 0.0);
    return 0;
}
