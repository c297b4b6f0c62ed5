// Writes the seed corpus of the legacy document fuzz target: one generated document for every
// version the reader knows and one past it, made by the tests' own document builder.
//
//   build/test/engine/storage/legacy/legacy_fuzz_seeds engine/storage/legacy/fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/legacy/tests/DocumentBuilder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    for (int version = 0; version <= 16; ++version) {
        const std::string path = std::string(argv[1]) + "/v" + std::to_string(version) + ".json";
        std::ofstream(path) << lorimo::legacy::test::PrintJson(
            lorimo::legacy::test::BuildDocument(version));
    }
    return 0;
}
