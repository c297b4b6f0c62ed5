// libFuzzer target over the presentation XML reader: any input must read to a result without a
// crash, a leak or undefined behaviour.
//
//   CXX=clang++ CC=clang cmake -S . -B build/fuzz -G Ninja -DLORIMO_FUZZ=ON -DLORIMO_SANITIZE=ON
//   cmake --build build/fuzz --target document_reader_fuzz document_reader_tests
//   mkdir -p build/fuzz/corpus
//   LORIMO_READER_CORPUS=build/fuzz/corpus build/fuzz/engine/document/reader/document_reader_tests
//   build/fuzz/engine/document/reader/document_reader_fuzz build/fuzz/corpus
//
// The test run writes the documents of the reader's message table into the corpus as seeds.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/document/Model.h"
#include "engine/document/reader/Deserialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    lorimo::tinyldom2::Lorimo root;
    lorimo::tinyldom2::ReadResult result = lorimo::tinyldom2::xml::Deserialize(text, root);
    // A failure always names its cause.
    if (result.failed() && result.message().empty()) __builtin_trap();
    return 0;
}
