#pragma once
// Opening presentation XML, as text or a file, into a viewer document.

#include <string>

#include "engine/viewer/scene/Document.h"

namespace lorimo::viewer {

enum class DocumentOpenResult : int {
    Ok = 0,
    // Read and built, but the reader kept content this schema does not know.
    UnknownElement = 1,
    // The text could not be read; the target is unchanged.
    XmlError = 2,
    // The file could not be read; the target is unchanged.
    FileError = 3,
};

// Reads the text (up to its first NUL) and, unless reading failed, replaces the target.
DocumentOpenResult LoadDocument(const std::string& text, Document& target);
// Reads the file and loads its text up to the first NUL byte.
DocumentOpenResult OpenDocument(const Path& path, Document& target);

}  // namespace lorimo::viewer
