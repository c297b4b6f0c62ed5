#include "engine/document/reader/Deserialize.h"

#include <istream>

#include <tinyxml2.h>

#include "engine/document/reader/ReaderTypes.h"

namespace lorimo::tinyldom2::xml {

namespace {

// TinyXML2 9 composes "Error=<name> ErrorID=<n> (0x<n>) Line number=<n>" and, when the parser
// gave a detail, ": <detail>". The detail is what older releases reported as their first text.
std::string parserDetail(const char* composed) {
    if (!composed || !*composed) return {};
    std::string text(composed);
    static const std::string kLine = " Line number=";
    size_t at = text.find(kLine);
    if (at == std::string::npos) return text;
    size_t p = at + kLine.size();
    while (p < text.size() && (text[p] == '-' || (text[p] >= '0' && text[p] <= '9'))) ++p;
    if (text.compare(p, 2, ": ") != 0) return {};
    return text.substr(p + 2);
}

// `size` is strlen(text) when the caller knows it (TinyXML2 measures the text otherwise).
ReadResult deserialize(const char* text, size_t size, Lorimo& root) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(text, size);
    if (document.Error()) {
        std::string message = tinyxml2::XMLDocument::ErrorIDToName(document.ErrorID());
        std::string detail = parserDetail(document.ErrorStr());
        if (!detail.empty()) message += " (str1=" + detail + ")";
        return ReadResult::error(std::move(message));
    }
    const tinyxml2::XMLElement* rootElement = document.FirstChildElement();
    if (!rootElement) return ReadResult::error("Root XML element is null");
    Deserializer reader(rootElement);
    reader.readRecord(root);
    return std::move(reader.result);
}

}  // namespace

ReadResult Deserialize(const char* text, Lorimo& root) {
    return deserialize(text, static_cast<size_t>(-1), root);
}

// TinyXML2 stops at the first NUL whatever size it is given, so the string's size only spares
// it measuring the text.
ReadResult Deserialize(const std::string& text, Lorimo& root) {
    return deserialize(text.c_str(), text.size(), root);
}

ReadResult Deserialize(std::istream& input, Lorimo& root) {
    std::string text;
    char chunk[4096];
    for (;;) {
        input.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<size_t>(input.gcount()));
        if (input.fail() || input.bad()) break;
    }
    return Deserialize(text, root);
}

}  // namespace lorimo::tinyldom2::xml
