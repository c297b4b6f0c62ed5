// libFuzzer target over the presentation XML reader (make fuzz): any input reads to a result
// without a crash, a leak or undefined behaviour, and a document that read is written back.
// Seeds: the documents of the reader's message table, written by
//   LORIMO_READER_CORPUS=engine/document/reader/tests/fuzz/corpus document_reader_tests

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/document/Model.h"
#include "engine/document/reader/Deserialize.h"
#include "engine/document/writer/Serialize.h"
#include "foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        lorimo::SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    lorimo::tinyldom2::Lorimo root;
    lorimo::tinyldom2::ReadResult result = lorimo::tinyldom2::xml::Deserialize(text, root);
    // A failure always names its cause.
    if (result.failed() && result.message().empty()) __builtin_trap();
    if (!result.failed()) {
        std::string written;
        lorimo::tinyldom2::xml::Serialize(root, written);
    }
    return 0;
}
