#pragma once
// Helpers of the writer tests: a document built like the writer's own (no entity processing),
// a holder element to write into, and the compact text of what was written.

#include <string>

#include <tinyxml2.h>

#include "engine/document/writer/ValueWriters.h"

namespace lorimo::tinyldom2::xml::testing {

class WriteFixture {
public:
    WriteFixture() : document(false, tinyxml2::PRESERVE_WHITESPACE)
    {
        holder = document.NewElement("holder");
        document.InsertEndChild(holder);
        serializer.node = holder;
        serializer.document = &document;
    }

    // The compact text of everything written into the holder.
    std::string written() const
    {
        tinyxml2::XMLPrinter printer(nullptr, true);
        document.Print(&printer);
        std::string text = printer.CStr();
        const std::string open = "<holder>";
        const std::string close = "</holder>";
        if (text == "<holder/>")
            return "";
        if (text.rfind(open, 0) == 0 && text.size() >= open.size() + close.size())
            return text.substr(open.size(), text.size() - open.size() - close.size());
        return text;
    }

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* holder;
    Serializer serializer;
};

}  // namespace lorimo::tinyldom2::xml::testing
