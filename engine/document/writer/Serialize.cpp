#include "engine/document/writer/Serialize.h"

#include <algorithm>
#include <atomic>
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

// The size of the last document written: saves of one document repeat, so the next output is
// sized from it and seldom grows while it is written.
std::atomic<size_t> lastDocumentSize{0};

}  // namespace

int elementDepth(const tinyxml2::XMLNode* node)
{
    int depth = 0;
    for (; node && node->ToElement(); node = node->Parent())
        ++depth;
    return depth;
}

bool appendWrittenText(const std::string& text, tinyxml2::XMLNode* parent)
{
    tinyxml2::XMLDocument parsed(false, tinyxml2::PRESERVE_WHITESPACE);
    if (parsed.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return false;
    tinyxml2::XMLDocument* target = parent->GetDocument();
    for (const tinyxml2::XMLNode* node = parsed.FirstChild(); node; node = node->NextSibling())
        parent->InsertEndChild(node->DeepClone(target));
    return true;
}

WriteResult writeDocument(const Lorimo& root, XmlOut& out)
{
    Serializer s;
    s.out = &out;
    s.schemaAttributes = true;
    writeRecord(s, root);
    return finish(s, "Serializer::writeDocument");
}

WriteResult writeDocument(const Lorimo& root, tinyxml2::XMLDocument& document)
{
    std::string text;
    XmlOut out(text, true);
    WriteResult result = writeDocument(root, out);
    if (result && !appendWrittenText(text, &document))
        return WriteResult::error("the written document does not parse");
    return result;
}

WriteResult writeStyleBlock(const StyleBlock& block, XmlOut& out)
{
    Serializer s;
    s.out = &out;
    writeRecord(s, block);
    return finish(s, "Serializer::writeStyleBlock");
}

WriteResult writeStyleBlock(const StyleBlock& block, tinyxml2::XMLElement* parent)
{
    std::string text;
    XmlOut out(text, true, elementDepth(parent));
    WriteResult result = writeStyleBlock(block, out);
    if (result && !appendWrittenText(text, parent))
        return WriteResult::error("the written style block does not parse");
    return result;
}

std::string printDocument(const tinyxml2::XMLDocument& document)
{
    tinyxml2::XMLPrinter printer(nullptr, false, 0);
    document.Print(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

WriteResult Serialize(const Lorimo& root, std::string& out)
{
    std::string text;
    text.reserve(std::max<size_t>(lastDocumentSize.load(std::memory_order_relaxed) / 16 * 17, 4096));
    XmlOut xml(text);
    WriteResult result = writeDocument(root, xml);
    if (result) {
        lastDocumentSize.store(text.size(), std::memory_order_relaxed);
        out.swap(text);
    }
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
