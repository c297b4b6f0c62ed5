// Writing and reading a large presentation (thousands of canvas objects of every kind) through
// the presentation XML writer and reader, beside a bare TinyXML2 parse and print of the same
// text, so that the cost of the model layer over the XML library shows.

#include <benchmark/benchmark.h>

#include <string>

#include <tinyxml2.h>

#include "engine/document/Model.h"
#include "engine/document/reader/Deserialize.h"
#include "engine/document/writer/Serialize.h"
#include "engine/document/writer/testing/ModelFiller.h"

namespace {

using namespace lorimo::tinyldom2;

constexpr int kObjects = 5000;

const Lorimo& LargeDocument() {
    static const Lorimo root = [] {
        lorimo::tinyldom2::testing::ModelFiller::Options options;
        options.unknownChance = 0.02;
        options.extraChance = 0.05;
        lorimo::tinyldom2::testing::ModelFiller filler(7, options);
        Lorimo document;
        filler.fill(document);
        auto& objects = document.mutableZObjects();
        objects.clear();
        for (int i = 0; i < kObjects; ++i)
            objects.push_back(filler.makeSum<ZObject>());
        return document;
    }();
    return root;
}

const std::string& LargeText() {
    static const std::string text = [] {
        std::string out;
        if (xml::Serialize(LargeDocument(), out).failed())
            out.clear();
        return out;
    }();
    return text;
}

void BM_WriteDocument(benchmark::State& state) {
    const Lorimo& root = LargeDocument();
    for (auto _ : state) {
        std::string text;
        xml::WriteResult result = xml::Serialize(root, text);
        benchmark::DoNotOptimize(text.data());
        if (result.failed())
            state.SkipWithError(result.message().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LargeText().size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state) {
    const std::string& text = LargeText();
    for (auto _ : state) {
        Lorimo root;
        ReadResult result = xml::Deserialize(text, root);
        benchmark::DoNotOptimize(&root);
        if (result.failed())
            state.SkipWithError(result.message().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

void BM_TinyXml2Parse(benchmark::State& state) {
    const std::string& text = LargeText();
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TinyXml2Parse)->Unit(benchmark::kMillisecond);

void BM_TinyXml2Print(benchmark::State& state) {
    const std::string& text = LargeText();
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(text.c_str(), text.size());
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer(nullptr, false, 0);
        document.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TinyXml2Print)->Unit(benchmark::kMillisecond);

}  // namespace
