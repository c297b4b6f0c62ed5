#include "foundation/UnicodeUtil.h"

#include <algorithm>

#include "foundation/UnicodeTables.h"

namespace lorimo {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Sequence length that a lead byte announces, 0 for a byte that cannot start one.
size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 0;
}

bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

struct Decoded {
    size_t length;    // bytes consumed; 0 when the sequence runs past the end
    bool valid;       // false: the bytes are malformed and stand for U+FFFD
    uint32_t value;
};

// Decodes the sequence at p (remaining > 0 bytes left). A malformed sequence still consumes
// the length its lead byte announces, so that decoding and counting agree.
Decoded DecodeOne(const uint8_t* p, size_t remaining) {
    size_t length = SequenceLength(p[0]);
    if (length == 0) {
        return {1, false, kReplacement};
    }
    if (length > remaining) {
        return {0, false, kReplacement};
    }
    uint32_t value = 0;
    uint32_t minimum = 0;
    switch (length) {
        case 1:
            return {1, true, p[0]};
        case 2:
            value = (uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
            minimum = 0x80;
            break;
        case 3:
            value = (uint32_t(p[0] & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            minimum = 0x800;
            break;
        default:
            value = (uint32_t(p[0] & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) |
                    (uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            minimum = 0x10000;
            break;
    }
    bool valid = value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    for (size_t i = 1; i < length; ++i) {
        valid = valid && IsContinuation(p[i]);
    }
    return {length, valid, valid ? value : kReplacement};
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
        c = kReplacement;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t size = text.size();
    size_t at = 0;
    while (at < size) {
        Decoded d = DecodeOne(p + at, size - at);
        if (!d.valid) {
            return false;
        }
        at += d.length;
    }
    return true;
}

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t size = text.size();
    size_t at = 0;
    while (at < size) {
        Decoded d = DecodeOne(p + at, size - at);
        out.push_back(static_cast<wchar_t>(d.value));
        if (d.length == 0) {
            break;
        }
        at += d.length;
    }
    return out;
}

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t unit : text) {
        AppendUtf8(out, static_cast<uint32_t>(unit));
    }
    return out;
}

size_t CountUtf8CodePoints(const char* data, size_t length) {
    size_t count = 0;
    size_t at = 0;
    while (at < length) {
        size_t step = SequenceLength(static_cast<uint8_t>(data[at]));
        ++count;
        at += step == 0 ? 1 : step;
    }
    return count;
}

size_t Utf8Length(const wchar_t* codePoints, size_t count) {
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = static_cast<uint32_t>(codePoints[i]);
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c < 0x10000) {
            bytes += 3;
        } else if (c < 0x110000) {
            bytes += 4;
        }
    }
    return bytes;
}

std::string TagToString(uint32_t tag) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((tag >> shift) & 0xFF);
        if (c == '\0') {
            break;
        }
        out.push_back(c);
    }
    return out;
}

uint32_t ParseScriptTag(const std::string& text) {
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), IsAsciiLetter)) {
        return 0;
    }
    uint32_t tag = static_cast<uint8_t>(AsciiUpper(text[0]));
    for (size_t i = 1; i < 4; ++i) {
        tag = (tag << 8) | static_cast<uint8_t>(AsciiLower(text[i]));
    }
    return tag;
}

uint32_t GetUnicodeBlock(uint32_t codePoint) {
    auto blocks = unicode_tables::Blocks();
    // First block whose last code point is not below the code point.
    auto it = std::lower_bound(blocks.begin(), blocks.end(), codePoint,
                               [](const unicode_tables::UnicodeBlock& b, uint32_t cp) {
                                   return b.last < cp;
                               });
    if (it == blocks.end() || it->first > codePoint) {
        return 0;
    }
    return it->number;
}

uint32_t GetScriptTag(uint32_t codePoint) {
    uint32_t block = GetUnicodeBlock(codePoint);
    auto scripts = unicode_tables::BlockScripts();
    if (block == 0 || block > scripts.size()) {
        return kUnknownScriptTag;
    }
    return scripts[block - 1];
}

bool IsExtendedPictographic(uint32_t codePoint) {
    auto ranges = unicode_tables::ExtendedPictographicRanges();
    auto it = std::lower_bound(ranges.begin(), ranges.end(), codePoint,
                               [](const unicode_tables::CodePointRange& r, uint32_t cp) {
                                   return r.last < cp;
                               });
    return it != ranges.end() && it->first <= codePoint;
}

}  // namespace lorimo
