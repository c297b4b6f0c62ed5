// Writing and reading presentations through the presentation XML writer and reader, beside a
// bare TinyXML2 parse and print of the same text, so that the cost of the model layer over the
// XML library shows. Two documents: a large synthetic one (thousands of canvas objects of every
// kind, kept unknown data included) and a realistic 40-slide presentation.
//
// Every benchmark reports, besides its time, the peak heap that one run of its work needs beyond
// what was allocated before it ("peak_heap_MB"; for a read this includes the model it builds), and
// that peak over the size of the text ("peak_per_text"). The allocator keeps what is freed (no trimming, no separate mappings for
// large blocks), so both sides of each comparison run in the same allocator state whatever ran
// before them.
//
//   cmake --preset bench && cmake --build --preset bench --target bench_document_xml
//   build/bench/bench/bench_document_xml --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include <tinyxml2.h>

#include "bench/PeakHeap.h"
#include "engine/document/Model.h"
#include "engine/document/reader/Deserialize.h"
#include "engine/document/writer/Serialize.h"
#include "engine/document/writer/testing/SampleDocuments.h"

namespace {

using namespace lorimo::tinyldom2;

// --- The documents --------------------------------------------------------------------------

struct Document {
    Lorimo model;
    std::string text;
};

const Document& document(int which)
{
    static const Document documents[2] = {
        [] {
            Document d{testing::makeSyntheticDocument(), {}};
            xml::Serialize(d.model, d.text);
            return d;
        }(),
        [] {
            Document d{testing::makeRealisticDocument(), {}};
            xml::Serialize(d.model, d.text);
            return d;
        }(),
    };
    return documents[which];
}

// Times `work` on the document the argument names, then runs it once more outside the timing
// and reports the most heap it held at once (blocks freed that it did not allocate only lower
// the count, so this never overstates).
template <class Work>
void measure(benchmark::State& state, Work work)
{
    const Document& d = document(static_cast<int>(state.range(0)));
    for (auto _ : state)
        work(d);
    lorimo::bench::StartPeakHeap();
    work(d);
    double peak = static_cast<double>(lorimo::bench::StopPeakHeap());
    state.counters["peak_heap_MB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_per_text"] = peak / static_cast<double>(d.text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.text.size()));
}

// --- Our writer and reader --------------------------------------------------------------

void BM_Write(benchmark::State& state)
{
    measure(state, [&](const Document& d) {
        std::string text;
        if (xml::Serialize(d.model, text).failed())
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(text.data());
    });
}

void BM_Read(benchmark::State& state)
{
    measure(state, [&](const Document& d) {
        Lorimo root;
        if (xml::Deserialize(d.text, root).failed())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(&root);
    });
}

void BM_ReadWrite(benchmark::State& state)
{
    measure(state, [&](const Document& d) {
        Lorimo root;
        std::string text;
        if (xml::Deserialize(d.text, root).failed() || xml::Serialize(root, text).failed())
            state.SkipWithError("read or write failed");
        benchmark::DoNotOptimize(text.data());
    });
}

// --- Bare TinyXML2 over the same text ---------------------------------------------------

void BM_TinyXml2Parse(benchmark::State& state)
{
    measure(state, [&](const Document& d) {
        tinyxml2::XMLDocument parsed(false, tinyxml2::PRESERVE_WHITESPACE);
        if (parsed.Parse(d.text.c_str(), d.text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parsed.RootElement());
    });
}

void BM_TinyXml2Print(benchmark::State& state)
{
    // The tree is parsed once, outside the timing and the peak.
    const Document& source = document(static_cast<int>(state.range(0)));
    tinyxml2::XMLDocument parsed(false, tinyxml2::PRESERVE_WHITESPACE);
    parsed.Parse(source.text.c_str(), source.text.size());
    measure(state, [&](const Document&) {
        tinyxml2::XMLPrinter printer(nullptr, false, 0);
        parsed.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    });
}

void BM_TinyXml2ParsePrint(benchmark::State& state)
{
    measure(state, [&](const Document& d) {
        tinyxml2::XMLDocument parsed(false, tinyxml2::PRESERVE_WHITESPACE);
        if (parsed.Parse(d.text.c_str(), d.text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        tinyxml2::XMLPrinter printer(nullptr, false, 0);
        parsed.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    });
}

// Argument 0: the large synthetic document; 1: the realistic 40-slide presentation. Each pair
// of ours and the bare library's stands side by side.
#define DOCUMENT_BENCHMARK(name) BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
DOCUMENT_BENCHMARK(BM_Write);
DOCUMENT_BENCHMARK(BM_TinyXml2Print);
DOCUMENT_BENCHMARK(BM_Read);
DOCUMENT_BENCHMARK(BM_TinyXml2Parse);
DOCUMENT_BENCHMARK(BM_ReadWrite);
DOCUMENT_BENCHMARK(BM_TinyXml2ParsePrint);

}  // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the allocator and large blocks come from the heap like small
    // ones, so no benchmark pays for pages that another gave back to the system.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    // Build both documents before any timing.
    document(0);
    document(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
