#pragma once
// Reading of the generic form into X-values: what a record keeps of the fields that its type
// does not know, so that a later write gives them back.

#include <memory>

#include "engine/document/XValue.h"
#include "engine/document/reader/ReadResult.h"

namespace tinyxml2 {
class XMLElement;
}

namespace lorimo::tinyldom2::xml {

// Reads one <xField> (its name attribute and its single value child) into `field`. The result's
// unknown-data flag is never set here; the caller marks it.
ReadResult readExtraField(const tinyxml2::XMLElement* element, XField& field);

class XValueReader {
public:
    using Slot = std::unique_ptr<XValue>;
    using Reader = void (XValueReader::*)(Slot&);

    // Values nested deeper than this are refused, so that no document can exhaust the stack.
    static constexpr int kMaxDepth = 256;

    explicit XValueReader(const tinyxml2::XMLElement* element) : currentElement(element) {}

    const tinyxml2::XMLElement* currentElement;
    ReadResult result;

    bool failed() const { return result.failed(); }
    void setError(std::string message) { result.setError(std::move(message)); }
    void merge(ReadResult&& other) { result.merge(std::move(other)); }

    // Each reader reads `currentElement`; on success the slot holds the new value.
    void readXValue(Slot& slot);
    void readXField(XField& field);
    void readXEnum(Slot& slot);
    void readXRecord(Slot& slot);
    void readXConstructor(Slot& slot);
    void readXNothing(Slot& slot);
    void readXJust(Slot& slot);
    void readXArray(Slot& slot);
    template <class T>
    void readXPrimitive(Slot& slot);

    bool expectSingleChild();
    bool expectNoChildren();

private:
    // Reads the <xField> children of currentElement into `fields` (an XProduct's or XSum's).
    template <class Composite>
    void readXFields(Composite& composite);

    int depth_ = 0;
};

// The reader for a generic value element name, or null.
XValueReader::Reader findXValueReader(const char* elementName);

}  // namespace lorimo::tinyldom2::xml
