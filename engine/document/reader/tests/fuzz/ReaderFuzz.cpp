// libFuzzer target over the presentation XML reader (make fuzz): any input reads to a result
// without a crash, a leak or undefined behaviour, and a document that read writes back and reads
// again.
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
    if (result.failed()) return 0;

    // What read must write back, read again and give the same text when written once more.
    std::string written;
    lorimo::tinyldom2::xml::WriteResult write = lorimo::tinyldom2::xml::Serialize(root, written);
    if (write.failed()) {
        // Kept values are written only as deep as a later read can surely take them; the
        // reader's own limit is TinyXML2's, a few levels further down.
        if (write.message() == "a kept value is nested too deeply to be read back") return 0;
        __builtin_trap();
    }
    lorimo::tinyldom2::Lorimo again;
    if (lorimo::tinyldom2::xml::Deserialize(written, again).failed()) __builtin_trap();
    std::string rewritten;
    if (lorimo::tinyldom2::xml::Serialize(again, rewritten).failed() || rewritten != written) __builtin_trap();
    return 0;
}
