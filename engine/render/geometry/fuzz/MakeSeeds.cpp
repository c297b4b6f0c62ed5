// Writes the seed corpus of the shape stream fuzz target with the stream writers the tests use:
// each form of the sample shape, prefixed by the byte that selects its reader, and a cut copy.
//
//   build/test/engine/render/shape_stream_fuzz_seeds engine/render/geometry/fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/geometry/ShapeStreams.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "engine/render/geometry/tests/ShapeSamples.h"
#include "foundation/Stream.h"

using namespace lorimo;
using namespace lorimo::render;

namespace {

void Write(const std::filesystem::path& folder, const std::string& name, uint8_t form,
           const std::function<void(Stream&)>& write) {
    std::vector<uint8_t> bytes{form};
    VectorStreamWrapper s(bytes);
    s.Seek(1, SEEK_SET);
    write(s);
    std::ofstream(folder / (name + ".bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(folder / (name + "-cut.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() * 2 / 3));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    const Shape2DBuilder shape = test::SampleShape();
    TessellatorJob input;
    input.shape = shape;
    input.strokePrecision = 20;
    input.curveTolerance = 0.5f;
    const TessJobResult result = TessellateShape(shape, 20, 0.5);
    Write(folder, "shape", 0, [&](Stream& s) { WriteShape2D(s, shape); });
    Write(folder, "job-input", 1, [&](Stream& s) { WriteTessellatorJobInput(s, input); });
    Write(folder, "job-result", 2, [&](Stream& s) { WriteTessJobResult(s, result); });
    Write(folder, "mesh", 3, [&](Stream& s) { WriteMesh(s, result.batches.front().mesh); });
    Write(folder, "line-style", 4, [&](Stream& s) { WriteLineStyle(s, shape.lineStyles[1]); });
    for (size_t i = 0; i < shape.fillStyles.size(); ++i)
        Write(folder, "fill-style-" + std::to_string(i), 5, [&](Stream& s) { WriteFillStyle(s, shape.fillStyles[i]); });
    Write(folder, "path", 6, [&](Stream& s) { WritePath2D(s, shape.paths[1].path); });
    Write(folder, "dashes", 7, [&](Stream& s) { WriteDashPattern(s, DashPatternRecord{{4, 2, 1}, 1.5f, 2}); });
    return 0;
}
