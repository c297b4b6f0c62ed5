#include "engine/document/writer/Serialize.h"

#include <ostream>

#include <tinyxml2.h>

#include "foundation/Log.h"
#include "engine/document/writer/ValueWriters.h"

namespace lorimo::tinyldom2::xml {

namespace {

WriteResult finish(const Serializer& s, const char* operation)
{
    if (!s.status.failed())
        return {};
    LogFormat(LOG_ERROR, "%s: %s", operation, s.status.message());
    return WriteResult::error(s.status.message());
}

// A document that keeps attribute values and texts exactly as the writers set them: all
// escaping is done by the writers.
class WriterDocument : public tinyxml2::XMLDocument {
public:
    WriterDocument() : tinyxml2::XMLDocument(false, tinyxml2::PRESERVE_WHITESPACE) {}
};

}  // namespace

WriteResult writeDocument(const Lorimo& root, tinyxml2::XMLDocument& document)
{
    Serializer s;
    s.node = &document;
    s.document = &document;
    writeRecord(s, root);
    if (tinyxml2::XMLElement* element = document.FirstChildElement()) {
        element->SetAttribute("version", "2");
        element->SetAttribute("xmlns", kSchemaNamespace);
        element->SetAttribute("xmlns:xsi", kSchemaInstanceNamespace);
        element->SetAttribute("xsi:schemaLocation", kSchemaNamespace);
    }
    return finish(s, "Serializer::writeDocument");
}

WriteResult writeStyleBlock(const StyleBlock& block, tinyxml2::XMLElement* parent)
{
    Serializer s;
    s.node = parent;
    s.document = parent->GetDocument();
    writeRecord(s, block);
    return finish(s, "Serializer::writeStyleBlock");
}

std::string printDocument(const tinyxml2::XMLDocument& document)
{
    tinyxml2::XMLPrinter printer(nullptr, false, 0);
    document.Print(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

WriteResult Serialize(const Lorimo& root, std::string& out)
{
    WriterDocument document;
    WriteResult result = writeDocument(root, document);
    if (result)
        out = printDocument(document);
    return result;
}

WriteResult Serialize(const Lorimo& root, std::ostream& out)
{
    std::string text;
    WriteResult result = Serialize(root, text);
    if (!result)
        return result;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        LogFormat(LOG_ERROR, "Serialize: the stream did not take the document");
        return WriteResult::error("the stream did not take the document");
    }
    return result;
}

}  // namespace lorimo::tinyldom2::xml
