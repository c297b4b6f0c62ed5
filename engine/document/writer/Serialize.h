#pragma once
// Writing a document model as presentation XML text.
//
// A write fails, leaving the output untouched, when the model holds something the reader would
// refuse: a required field that is not set, a sum value without a constructor, a point with a
// coordinate of plus infinity, a kept value nested too deeply. A failed write is logged once.

#include <iosfwd>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace lorimo::tinyldom2 {

class Lorimo;
class StyleBlock;

namespace xml {

struct Serializer;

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

// The root record into an empty TinyXML2 document, with the root element's schema attributes.
WriteResult writeDocument(const Lorimo& root, tinyxml2::XMLDocument& document);

// Appends a "styleBlock" element for `block` to `parent`, by the record rules.
WriteResult writeStyleBlock(const StyleBlock& block, tinyxml2::XMLElement* parent);

// Prints a document in the indented form, without declaration.
std::string printDocument(const tinyxml2::XMLDocument& document);

}  // namespace xml
}  // namespace lorimo::tinyldom2
