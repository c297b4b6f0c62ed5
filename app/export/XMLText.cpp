#include "app/export/XMLText.h"

#include <tinyxml2.h>

#include <vector>

namespace lorimo::exporting {

namespace {

void Append(std::optional<std::string>& text, const char* piece) {
    if (!text) text.emplace();
    text->append(piece);
}

}  // namespace

std::optional<std::string> OwnText(const tinyxml2::XMLElement& element) {
    std::optional<std::string> text;
    for (const tinyxml2::XMLNode* node = element.FirstChild(); node; node = node->NextSibling())
        if (const tinyxml2::XMLText* piece = node->ToText()) Append(text, piece->Value());
    return text;
}

std::optional<std::string> TextContent(const tinyxml2::XMLElement& element) {
    // Walked with an explicit stack: the parser bounds nesting, but this walk needs no recursion.
    std::optional<std::string> text;
    std::vector<const tinyxml2::XMLNode*> pending;
    for (const tinyxml2::XMLNode* node = element.LastChild(); node; node = node->PreviousSibling())
        pending.push_back(node);
    while (!pending.empty()) {
        const tinyxml2::XMLNode* node = pending.back();
        pending.pop_back();
        if (const tinyxml2::XMLText* piece = node->ToText()) {
            Append(text, piece->Value());
        } else if (node->ToElement()) {
            for (const tinyxml2::XMLNode* child = node->LastChild(); child; child = child->PreviousSibling())
                pending.push_back(child);
        }
    }
    return text;
}

}  // namespace lorimo::exporting
