#pragma once
// What the viewer scene reads of an opened document: its root record, its style index and its
// font classes. The viewer document session implements it.

#include <functional>
#include <string>

#include "engine/document/Model.h"
#include "engine/document/StyleIndex.h"
#include "engine/text/fonts/FontId.h"

namespace lorimo::viewer {

class Document {
public:
    using FontClassCallback = std::function<void(const std::string& name, const FontFaceId& face)>;

    virtual ~Document() = default;
    virtual const tinyldom2::Lorimo& GetRoot() const = 0;
    virtual tinyldom2::StyleIndex& GetStyleIndex() = 0;
    // Reports every font class of the document, in document order.
    virtual void ReportFontClasses(const FontClassCallback& callback) const = 0;
};

// Reports the font classes of a document style: each class's name and the face of its family,
// bold and italic.
void ReportFontClasses(const tinyldom2::DocumentStyle& style, const Document::FontClassCallback& callback);

}  // namespace lorimo::viewer
