#pragma once
// Reading a presentation XML text into the document model's root record.

#include <iosfwd>
#include <string>

#include "engine/document/reader/ReadResult.h"

namespace lorimo::tinyldom2 {

class Lorimo;

namespace xml {

// Fills `root` (pass a freshly constructed record: fields absent from the text keep what it
// held) from `text`, read up to its terminating NUL. A failed result names the first error;
// the partly filled root should then be discarded.
ReadResult Deserialize(const char* text, Lorimo& root);
// The characters before the first NUL of `text`.
ReadResult Deserialize(const std::string& text, Lorimo& root);
// The whole stream, read in chunks.
ReadResult Deserialize(std::istream& input, Lorimo& root);

}  // namespace xml
}  // namespace lorimo::tinyldom2
