#include "engine/viewer/scene/Document.h"

#include "engine/viewer/scene/Conversion.h"

namespace lorimo::viewer {

void ReportFontClasses(const tinyldom2::DocumentStyle& style, const Document::FontClassCallback& callback) {
    for (const tinyldom2::FontClass& fontClass : style.fontClasses()) callback(fontClass.name(), FontFaceOfClass(fontClass));
}

}  // namespace lorimo::viewer
