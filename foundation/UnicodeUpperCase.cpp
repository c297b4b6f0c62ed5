#include "foundation/UnicodeUpperCase.h"

#include "foundation/UnicodeTables.h"

namespace lorimo {
namespace {

struct UpperCaseTables {
    SimpleUpperCaseTrie simple;
    SpecialUpperCaseTrie special;

    UpperCaseTables() {
        for (const auto& m : unicode_tables::SimpleUpperCaseMappings()) {
            simple.Insert(m.codePoint, m.upper);
        }
        for (const auto& m : unicode_tables::SpecialUpperCaseMappings()) {
            special.Insert(m.codePoint, {m.upper[0], m.upper[1], m.upper[2], m.upper[3]});
        }
    }
};

// Built on first use; the static's initialisation is thread-safe.
const UpperCaseTables& Tables() {
    static const UpperCaseTables tables;
    return tables;
}

bool IsMtavruli(uint32_t c) {
    return c >= 0x1C90 && c <= 0x1CBF;
}

}  // namespace

std::wstring UnicodeToUpper(const std::wstring& text, bool upperCaseGeorgian) {
    const UpperCaseTables& tables = Tables();
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t unit : text) {
        uint32_t cp = static_cast<uint32_t>(unit);
        if (const auto* full = tables.special.Find(cp)) {
            for (uint32_t c : *full) {
                if (c != 0) {
                    out.push_back(static_cast<wchar_t>(c));
                }
            }
        } else if (const uint32_t* upper = tables.simple.Find(cp)) {
            bool keep = IsMtavruli(*upper) && !upperCaseGeorgian;
            out.push_back(keep ? unit : static_cast<wchar_t>(*upper));
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

}  // namespace lorimo
