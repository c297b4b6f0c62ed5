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

#include "engine/document/Model.h"
#include "engine/document/reader/Deserialize.h"
#include "engine/document/writer/Serialize.h"
#include "engine/document/writer/testing/ModelFiller.h"

// Heap accounting for the peak counters: every operator new and delete of the program, counted
// only while a peak is measured so that the timed loops run at the allocator's own speed.
namespace {
bool tracking = false;
size_t heapInUse = 0;
size_t heapPeak = 0;

void* allocate(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (tracking) {
        heapInUse += malloc_usable_size(p);
        heapPeak = std::max(heapPeak, heapInUse);
    }
    return p;
}

void release(void* p)
{
    if (p && tracking)
        heapInUse -= std::min(heapInUse, malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace {

using namespace lorimo::tinyldom2;

// --- The documents --------------------------------------------------------------------------

constexpr int kObjects = 5000;

Lorimo makeSyntheticDocument()
{
    testing::ModelFiller::Options options;
    options.unknownChance = 0.02;
    options.extraChance = 0.05;
    testing::ModelFiller filler(7, options);
    Lorimo document;
    filler.fill(document);
    auto& objects = document.mutableZObjects();
    objects.clear();
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(filler.makeSum<ZObject>());
    return document;
}

TextSpan span(std::string text, double size, bool bold, Color color)
{
    TextSpan s;
    s.text = std::move(text);
    s.font = "Open Sans";
    s.hasFont = true;
    s.size = size;
    s.hasSize = true;
    s.weight = bold ? 1 : 0;
    s.hasWeight = true;
    s.color = color;
    s.hasColor = true;
    return s;
}

// A 40-slide presentation as users make them: per slide a frame, a title, a bulleted body, a
// photo, two shapes and an arrow, numbers from dragging and scaling (thirds, long fractions,
// rotations in radians), and a path that flies to each frame and fades its body in.
Lorimo makeRealisticDocument()
{
    static const char* const kBullets[] = {
        "Revenue grew 12% year over year, driven by the new subscription tiers",
        "Customer churn fell to 3.4% after the onboarding redesign shipped in March",
        "Two new regions opened: the Nordics & Benelux (see appendix for details)",
        "Next quarter: hire 14 engineers, launch the mobile editor, cut load time by half",
        "Q&A: \"What changes for existing customers?\" Nothing; pricing stays as it is",
    };
    Lorimo root;
    root.setAspectRatio(AspectRatio("16:9"));
    Array<UniquePtr<PathStep>> path;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i + 1);
        const double x = (i % 8) * 2400.0 + 117.33333333333333 * (i % 3);
        const double y = (i / 8) * 1500.0 - 41.5;

        auto title = std::make_unique<ZText>();
        title->setId("title-" + n);
        title->setLocalToWorld(Transform{x - 620.25, y - 410.0, 1.0, 0.0});
        Text titleText;
        titleText.width = 1460.0;
        TextParagraph heading;
        heading.spans.push_back(span("Quarterly review, part " + n + ": where we stand", 64, true, Color{33, 33, 33}));
        titleText.paragraphs.push_back(heading);
        title->setText(titleText);
        title->setStyleClasses({Token("title")});

        auto body = std::make_unique<ZText>();
        body->setId("body-" + n);
        body->setLocalToWorld(Transform{x - 600.0, y - 120.66666666666667, 0.8500000000000001, 0.0});
        Text bodyText;
        bodyText.width = 980.5;
        for (int b = 0; b < 4; ++b) {
            TextParagraph p;
            p.listType = 1;
            p.indent = b == 2 ? 1 : 0;
            p.spans.push_back(span(kBullets[(i + b) % 5], 28, false, Color{66, 66, 66}));
            if (b == 1)
                p.spans.push_back(span(" (up from last year)", 28, true, Color{200, 40, 40}));
            bodyText.paragraphs.push_back(p);
        }
        body->setText(bodyText);
        body->setStyleClasses({Token("body")});

        auto image = std::make_unique<ZImage>();
        image->setId("photo-" + n);
        image->setLocalToWorld(Transform{x + 520.0, y + 60.25, 0.6666666666666666, i % 4 == 0 ? 0.05235987755982988 : 0.0});
        image->setWidth(1280);
        image->setHeight(853.3333333333334);
        image->setOnlineAssetId(String("b7e2c1f0-" + n + "-4a3d-9c1e-5f2d8a6b3c9" + std::to_string(i % 10)));
        image->setAssetSourceFilename(String("IMG_20" + std::to_string(4310 + i) + ".jpg"));
        image->setImageScaleX(0.75);
        image->setImageScaleY(0.75);

        auto frame = std::make_unique<ZRectangleFrame>();
        frame->setId("frame-" + n);
        frame->setLocalToWorld(Transform{x, y, 1.0, 0.0});
        frame->setWidth(1920);
        frame->setHeight(1080);
        frame->setChildren({Ref("title-" + n), Ref("body-" + n), Ref("photo-" + n)});

        root.mutableZObjects().push_back(std::move(frame));
        root.mutableZObjects().push_back(std::move(title));
        root.mutableZObjects().push_back(std::move(body));
        root.mutableZObjects().push_back(std::move(image));
        for (int k = 0; k < 2; ++k) {
            auto shape = std::make_unique<ZShape>();
            shape->setId("shape-" + n + "-" + std::to_string(k));
            shape->setShapeType(ShapeType(k == 0 ? "rectangle" : "oval"));
            shape->setLocalToWorld(Transform{x + 300.5 * k - 700.0, y + 380.0, 1.0, k * 0.2617993877991494});
            shape->setWidth(320.5);
            shape->setHeight(180.0 + 0.1 * i);
            root.mutableZObjects().push_back(std::move(shape));
        }
        auto arrow = std::make_unique<ZArrow>();
        arrow->setId("arrow-" + n);
        arrow->setLocalToWorld(Transform{x + 100.0, y + 400.0, 1.0, 1.5707963267948966});
        arrow->setArcHeight(-35.7);
        arrow->setStartEndDistance(412.30000000000001);
        ConnectorEnd head;
        head.setTarget(Ref("photo-" + n));
        arrow->setConnectorHead(Maybe<ConnectorEnd>(std::move(head)));
        root.mutableZObjects().push_back(std::move(arrow));

        auto step = std::make_unique<FlyToObject>();
        step->setTarget(Ref("frame-" + n));
        auto fade = std::make_unique<FadeInObject>();
        fade->setTarget(Ref("body-" + n));
        Array<UniquePtr<PathAction>> actions;
        actions.push_back(std::move(fade));
        step->setActions(std::move(actions));
        path.push_back(std::move(step));
    }
    root.setPath(std::move(path));
    return root;
}

struct Document {
    Lorimo model;
    std::string text;
};

const Document& document(int which)
{
    static const Document documents[2] = {
        [] {
            Document d{makeSyntheticDocument(), {}};
            xml::Serialize(d.model, d.text);
            return d;
        }(),
        [] {
            Document d{makeRealisticDocument(), {}};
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
    heapInUse = 0;
    heapPeak = 0;
    tracking = true;
    work(d);
    tracking = false;
    double peak = static_cast<double>(heapPeak);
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
