// Building the viewer's scene from a presentation whose groups nest one inside the next (each
// group's child list holding the next group, a square innermost), at 6,250 to 50,000 levels, and
// answering a query over the whole chain. Time and the peak heap of one build (with the query)
// should grow in step with the number of groups; a build that walked every group's parents would
// grow with its square.
//
// Besides its time each benchmark reports "peak_heap_MB", the heap one build needs beyond what
// was allocated before it (the scene and everything made on the way), and "bytes_per_group".
//
//   cmake --preset bench && cmake --build --preset bench --target bench_viewer_scene
//   build/bench/bench/bench_viewer_scene

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "bench/PeakHeap.h"
#include "engine/document/reader/Deserialize.h"
#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/Scene.h"
#include "foundation/Log.h"

namespace {

using namespace lorimo;
namespace tl = tinyldom2;

void AppendId(std::string& text, const std::string& id) {
    text.append("<id><string value=\"").append(id).append("\"/></id>");
}

// A presentation converted from the older format: `depth` groups, each holding the next, then
// a square of side 2 at (3, 4).
std::string NestedGroupsText(int depth) {
    std::string text = "<lorimo><zObjects><array>";
    for (int i = 0; i < depth; ++i) {
        text.append("<zGroup>");
        AppendId(text, "g" + std::to_string(i));
        text.append("<children><array><ref value=\"");
        text.append(i + 1 < depth ? "g" + std::to_string(i + 1) : std::string("leaf"));
        text.append("\"/></array></children></zGroup>");
    }
    text.append("<zSquare>");
    AppendId(text, "leaf");
    text.append("<localToWorld><transform2D x=\"3\" y=\"4\" rotation=\"0\" scale=\"1\"/></localToWorld>"
                "<width><double value=\"2\"/></width><height><double value=\"2\"/></height></zSquare>");
    text.append("</array></zObjects><xFields><xField name=\"lorimoType\"><xEnum type=\"LorimoType\" "
                "value=\"converted-from-core\"/></xField></xFields></lorimo>");
    return text;
}

// Read once per depth, outside every measurement.
viewer::Document& DocumentOf(int depth) {
    static std::map<int, std::unique_ptr<viewer::Document>> documents;
    std::unique_ptr<viewer::Document>& document = documents[depth];
    if (!document) {
        tl::Lorimo root;
        if (tl::xml::Deserialize(NestedGroupsText(depth), root).failed()) std::abort();
        document = std::make_unique<viewer::Document>(std::move(root));
    }
    return *document;
}

// One build of the scene and a query that reaches every group.
void BuildAndQuery(benchmark::State& state, viewer::Document& document, int depth) {
    viewer::Scene scene;
    scene.SetDocument(&document, viewer::ViewerConfig());
    const size_t hits = scene.QueryObjectsAt({3, 4}).size();
    if (hits != static_cast<size_t>(depth) + 1) state.SkipWithError("the query did not reach every group");
}

void BM_NestedGroups(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    viewer::Document& document = DocumentOf(depth);
    for (auto _ : state) BuildAndQuery(state, document, depth);
    lorimo::bench::StartPeakHeap();
    BuildAndQuery(state, document, depth);
    const double peak = static_cast<double>(lorimo::bench::StopPeakHeap());
    state.counters["peak_heap_MB"] = peak / (1024.0 * 1024.0);
    state.counters["bytes_per_group"] = peak / depth;
    state.counters["groups"] = depth;
    state.SetComplexityN(depth);
}

BENCHMARK(BM_NestedGroups)->Arg(6250)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the allocator, so no run pays for pages that another gave back.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    lorimo::SetLogEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
