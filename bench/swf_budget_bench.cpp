// SWF files that cost far more than their size, loaded the way the SWF loader job loads them
// (load, merge, prefab data) under the default budget: the time each takes and the most heap it
// holds ("peak_heap_MB"), beside its file size and the load's error (5: refused by the budget).
// And the contour builder with every edge of a shape meeting at one vertex: its time should grow
// with the edge count times a logarithm at most, not with its square.

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/PeakHeap.h"
#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFLoaderJob.h"
#include "engine/vector/swf/SWFBudget.h"
#include "engine/vector/swf/ShapeToPath.h"
#include "engine/vector/swf/testing/HostileSWF.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

namespace {

using namespace lorimo;
using namespace lorimo::xvg;
using swf::testing::Bytes;

struct Hostile {
    const char* name;
    Bytes bytes;
};

const std::vector<Hostile>& HostileFiles() {
    static const std::vector<Hostile> files = {
        {"spokes_40k", swf::testing::SpokesFile(40000)},
        {"distinct_spokes_160k", swf::testing::DistinctSpokesFile(160000)},
        {"empty_placements_1.5M", swf::testing::EmptyPlacementsFile(1500000)},
        {"style_arrays_2000x8000", swf::testing::StyleArraysFile(2000, 8000)},
        {"shape_8000_placed_6000", swf::testing::RepeatedPlacementsFile(8000, 6000)},
        {"nested_sprites_15_of_2000_edges", swf::testing::NestedSpritesFile(15, 2000)},
    };
    return files;
}

int32_t LoadLikeTheJob(const Bytes& bytes) {
    swf::SWFBudget budget{swf::SWFLimits()};
    SWFLoadOptions options{Path(PathLocation::NONE, ""), true};
    SWFLoader loader(options, &budget);
    MemoryStream stream(bytes.data(), int64_t(bytes.size()));
    CoreReaderAdapter<Stream> adapter(&stream);
    CoroutineContext<SWFLoaderJobResult> run = SWFLoaderJob::Finish("bench", loader.LoadFromReader(adapter), &budget);
    return WaitForCoroutine(run).error;
}

void BM_HostileLoad(benchmark::State& state) {
    SetLogEnabled(false);
    const Hostile& file = HostileFiles()[size_t(state.range(0))];
    state.SetLabel(file.name);
    int32_t error = 0;
    for (auto _ : state) error = LoadLikeTheJob(file.bytes);
    lorimo::bench::StartPeakHeap();
    LoadLikeTheJob(file.bytes);
    state.counters["peak_heap_MB"] = double(lorimo::bench::StopPeakHeap()) / (1024.0 * 1024.0);
    state.counters["file_KB"] = double(file.bytes.size()) / 1024.0;
    state.counters["error"] = error;
}
BENCHMARK(BM_HostileLoad)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_ContoursAtOneVertex(benchmark::State& state) {
    const auto n = int(state.range(0));
    std::vector<ShapeEdge> edges;
    for (int i = 0; i < n; ++i) {
        const swf::testing::SpokeEdge s = swf::testing::Spoke(i);
        ShapeEdge e;
        e.kind = 1;
        e.lineStyle = 1;
        e.fromX = s.fromX;
        e.fromY = s.fromY;
        e.toX = s.toX;
        e.toY = s.toY;
        edges.push_back(e);
    }
    for (auto _ : state) {
        state.PauseTiming();
        EdgeMap map;
        map[1] = edges;
        state.ResumeTiming();
        BuildContours(map, false);
        benchmark::DoNotOptimize(map);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ContoursAtOneVertex)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
