#include "engine/document/reader/XmlNames.h"

#include "foundation/CharClass.h"

namespace lorimo::tinyldom2::xml {

std::string lowerFirstLetter(const char* text) {
    std::string out(text);
    if (!out.empty()) out[0] = ToLower(out[0]);
    return out;
}

std::string upperFirstLetter(const char* text) {
    std::string out(text);
    if (!out.empty()) out[0] = ToUpper(out[0]);
    return out;
}

}  // namespace lorimo::tinyldom2::xml
