#pragma once
// Presentation XML text written straight into a string, element by element, exactly as
// TinyXML2's printer prints the same elements from a document that does not process entities:
// in the indented form four blanks per level and every element on a line of its own (except
// beside text), an empty element as "<name/>", a line break after the top element; in the compact
// form nothing between the tags. Attribute values and texts are written as given or escaped here;
// nothing is escaped twice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorimo::tinyldom2::xml {

class XmlOut {
public:
    // Appends to `out`. `depthOffset` is the number of elements that enclose what is written
    // (when it is grafted into a tree later); depth() counts them, the indentation does not.
    explicit XmlOut(std::string& out, bool compact = false, int depthOffset = 0);
    XmlOut(const XmlOut&) = delete;
    XmlOut& operator=(const XmlOut&) = delete;

    // Opens an element inside the current one; `name` must stay alive until it is closed.
    void open(std::string_view name);
    // Closes the innermost open element.
    void close();
    // Closes elements until depth() is `depth`.
    void closeTo(int depth)
    {
        while (depth_ + depthOffset_ > depth)
            close();
    }
    // Open elements, those of the offset included.
    int depth() const { return depth_ + depthOffset_; }

    // Attributes of the element just opened (before any child or text), in the order given.
    void attribute(std::string_view name, std::string_view rawValue);
    // The text up to its first NUL, escaped for an attribute value (escapeXml, attribute mode).
    void escapedAttribute(std::string_view name, const char* text);
    void intAttribute(std::string_view name, int32_t value);
    // The float attribute rule: "NaN", "Infinity", "-Infinity", else printf "%.17g" in the C
    // locale.
    void doubleAttribute(std::string_view name, double value);

    // Text inside the current element, as given (already escaped).
    void text(std::string_view raw);
    // One CDATA section; `raw` must not hold "]]>".
    void cdata(std::string_view raw);

    // The whole state, for taking back what was written after it.
    struct Mark {
        size_t size;
        size_t stack;
        int depth;
        int textDepth;
        bool justOpened;
        bool firstElement;
    };
    Mark mark() const;
    // Drops everything written since `mark`; only between writes that closed what they opened.
    void rewind(const Mark& mark);

private:
    void seal()
    {
        if (justOpened_) {
            justOpened_ = false;
            out_ += '>';
        }
    }
    void indent(int depth) { out_.append(static_cast<size_t>(depth) * 4, ' '); }

    std::string& out_;
    std::vector<std::string_view> stack_;
    int depth_ = 0;
    int depthOffset_;
    int textDepth_ = -1;
    bool justOpened_ = false;
    bool firstElement_ = true;
    bool compact_;
};

// Appends `text` (up to its first NUL) escaped in attribute or text mode, exactly as escapeXml
// does; plain ASCII passes in one step.
void appendEscaped(std::string& out, const char* text, bool attributeMode);
// Appends the "%.17g" text of a double ("nan" for every NaN, "inf", "-inf").
void appendDouble(std::string& out, double value);
// Appends a floating-point attribute's text: "NaN", "Infinity", "-Infinity", else "%.17g".
void appendDoubleAttributeText(std::string& out, double value);

}  // namespace lorimo::tinyldom2::xml
