#include "frameworks/eventlog/Common/JSONRepresentable.h"

#include <charconv>
#include <cmath>

#include "foundation/UnicodeUtil.h"

namespace lorimo::eventlog {

namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

void AppendJson(std::string& out, std::string_view text) {
    if (!IsAscii(text) && !IsValidUtf8(std::string(text))) {
        out += "\"\"";
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendJson(std::string& out, int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendJson(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0.0f) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // The shortest digits decide the notation: a value whose shortest form is 0.0001 or more
    // (and whose magnitude is at most 2^24) is written plainly.
    char buf[64];
    const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(sci.ptr - buf));
    const char* digits = buf + text.find('e') + 1;
    if (*digits == '+') ++digits;
    int exponent = 0;
    std::from_chars(digits, sci.ptr, exponent);
    if (exponent < -4 || std::fabs(value) > 16777216.0f) {
        out += text;
        return;
    }
    const auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    text = std::string_view(buf, static_cast<size_t>(fixed.ptr - buf));
    out += text;
    if (text.find('.') == std::string_view::npos) out += ".0";
}

void AppendJson(std::string& out, bool value) { out += value ? "true" : "false"; }

std::string jsonRepresentation(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendJson(out, text);
    return out;
}

std::string jsonRepresentation(int64_t value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

std::string jsonRepresentation(float value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

std::string jsonRepresentation(bool value) { return value ? "true" : "false"; }

}  // namespace lorimo::eventlog
