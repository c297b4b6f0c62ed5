#pragma once
// Writing a document model as presentation XML text.
//
// A write fails, leaving the output untouched, when the model holds something the reader would
// refuse: a required field that is not set, a sum value without a constructor, a point with a
// coordinate of plus infinity, a kept value nested too deeply, a kept field or constructor name
// that would read back as a known one. A failed write is logged once.
//
// The text is written straight from the model, in the form TinyXML2's printer gives (indented,
// no declaration); the forms that fill a TinyXML2 tree parse that text into it.

#include <iosfwd>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
}  // namespace tinyxml2

namespace lorimo::tinyldom2 {

class Lorimo;
class StyleBlock;

namespace xml {

class XmlOut;

// The namespace that the root element declares, also given as its schema location.
inline constexpr const char* kSchemaNamespace = "http://lorimo.com/schema/lorimo/2";
inline constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

class WriteResult {
public:
    static WriteResult error(std::string message)
    {
        WriteResult r;
        r.failed_ = true;
        r.message_ = std::move(message);
        return r;
    }
    bool failed() const { return failed_; }
    explicit operator bool() const { return !failed_; }
    // Empty unless the write failed.
    const std::string& message() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

// Replaces `out` with the document's text; on failure `out` keeps what it held.
WriteResult Serialize(const Lorimo& root, std::string& out);
// Writes the document's text to the stream; on failure nothing is written. A stream that
// refuses the text is a failure too.
WriteResult Serialize(const Lorimo& root, std::ostream& out);

// The root element with its schema attributes and the root record, into `out`. On failure `out`
// holds a partial text, to be dropped.
WriteResult writeDocument(const Lorimo& root, XmlOut& out);
// The same into an empty TinyXML2 document.
WriteResult writeDocument(const Lorimo& root, tinyxml2::XMLDocument& document);

// A "styleBlock" element for `block`, by the record rules, inside the current element of `out`,
// or appended to `parent`.
WriteResult writeStyleBlock(const StyleBlock& block, XmlOut& out);
WriteResult writeStyleBlock(const StyleBlock& block, tinyxml2::XMLElement* parent);

// Prints a document in the indented form, without declaration.
std::string printDocument(const tinyxml2::XMLDocument& document);

// The number of elements from the document down to `node` (0 for the document itself).
int elementDepth(const tinyxml2::XMLNode* node);
// Parses text written by the writer (no entity processing, whitespace preserved) and appends
// copies of its top-level nodes to `parent`; false when the text does not parse.
bool appendWrittenText(const std::string& text, tinyxml2::XMLNode* parent);

}  // namespace xml
}  // namespace lorimo::tinyldom2
