#include "foundation/FormatString.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace lorimo {
namespace {

using Align = FormatWriter::Align;
using Base = FormatWriter::Base;
using FloatStyle = FormatWriter::FloatStyle;

// Pads `body` (without its sign or base prefix) to the width.
void Emit(FormatWriter& w, std::string_view prefix, std::string_view body) {
    const auto& st = w.state;
    size_t len = prefix.size() + body.size();
    size_t pad = st.width > 0 && static_cast<size_t>(st.width) > len ? st.width - len : 0;
    if (st.align == Align::Left) {
        w.out.append(prefix).append(body).append(pad, st.fill);
    } else if (st.align == Align::Internal) {
        w.out.append(prefix).append(pad, st.fill).append(body);
    } else {
        w.out.append(pad, st.fill).append(prefix).append(body);
    }
}

std::string Digits(uint64_t v, Base base, bool upper) {
    char buf[32];
    int radix = base == Base::Hex ? 16 : base == Base::Oct ? 8 : 10;
    auto r = std::to_chars(buf, buf + sizeof buf, v, radix);
    std::string s(buf, r.ptr);
    if (upper)
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

void FormatWriter::WritePadded(std::string_view text) { Emit(*this, {}, text); }

void FormatWriter::WriteTruncated(std::string_view text) {
    out.append(text.substr(0, truncate < 0 ? text.size() : static_cast<size_t>(truncate)));
}

void FormatWriter::WriteUnsigned(uint64_t v) {
    std::string prefix;
    if (state.showBase && v != 0) {
        if (state.base == Base::Hex) prefix = state.upper ? "0X" : "0x";
        if (state.base == Base::Oct) prefix = "0";
    }
    if (state.showSign && state.base == Base::Dec) prefix = "+";
    Emit(*this, prefix, Digits(v, state.base, state.upper));
}

void FormatWriter::WriteSigned(int64_t v) {
    if (state.base != Base::Dec) {
        WriteUnsigned(static_cast<uint64_t>(v));
        return;
    }
    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string prefix = v < 0 ? "-" : state.showSign ? "+" : "";
    Emit(*this, prefix, Digits(mag, Base::Dec, false));
}

void FormatWriter::WriteDouble(double v) {
    char buf[512];
    std::chars_format fmt = state.floatStyle == FloatStyle::Fixed        ? std::chars_format::fixed
                            : state.floatStyle == FloatStyle::Scientific ? std::chars_format::scientific
                                                                         : std::chars_format::general;
    int precision = state.precision;
    if (state.floatStyle == FloatStyle::General && precision == 0) precision = 1;
    double mag = std::signbit(v) ? -v : v;
    auto r = std::to_chars(buf, buf + sizeof buf, mag, fmt, precision);
    std::string body(buf, r.ptr);
    if (state.floatStyle == FloatStyle::Scientific || state.floatStyle == FloatStyle::General) {
        // printf writes at least two exponent digits.
        auto e = body.find('e');
        if (e != std::string::npos && body.size() - e == 3) body.insert(e + 2, "0");
    }
    if (state.upper)
        for (char& c : body)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string prefix = std::signbit(v) && v == v ? "-" : state.showSign ? "+" : "";
    Emit(*this, prefix, body);
}

void FormatWriter::WriteBool(bool v) {
    if (state.boolWords)
        WritePadded(v ? "true" : "false");
    else
        WriteUnsigned(v ? 1 : 0);
}

void FormatWriter::WriteChar(char c) { WritePadded(std::string_view(&c, 1)); }

void FormatWriter::WritePointer(const void* p) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, reinterpret_cast<uintptr_t>(p), 16);
    std::string s = "0x" + std::string(buf, r.ptr);
    if (truncate >= 0 && letter != 'p')
        WriteTruncated(s);
    else
        WritePadded(s);
}

namespace format_detail {

void PrintCString(FormatWriter& w, const void* p) {
    const char* s = static_cast<const char*>(p);
    if (w.letter == 'p') {
        w.WritePointer(p);
        return;
    }
    if (!s) s = "(null)";
    if (w.truncate >= 0)
        w.WriteTruncated(std::string_view(s, strnlen(s, static_cast<size_t>(w.truncate))));
    else
        w.WritePadded(s);
}

void PrintString(FormatWriter& w, const void* p) {
    const auto& s = *static_cast<const std::string*>(p);
    if (w.truncate >= 0)
        w.WriteTruncated(s);
    else
        w.WritePadded(s);
}

void PrintStringView(FormatWriter& w, const void* p) {
    const auto& s = *static_cast<const std::string_view*>(p);
    if (w.truncate >= 0)
        w.WriteTruncated(s);
    else
        w.WritePadded(s);
}

void PrintOwnText(FormatWriter& w, const std::string& text) { PrintString(w, &text); }

void PrintBool(FormatWriter& w, const void* p) {
    bool v = *static_cast<const bool*>(p);
    if (w.letter == 'c') return w.WriteChar(static_cast<char>(v));
    if (w.truncate >= 0) return w.WriteTruncated(v ? "1" : "0");
    w.WriteBool(v);
}

void PrintSigned(FormatWriter& w, int64_t v) {
    if (w.letter == 'c') return w.WriteChar(static_cast<char>(v));
    if (w.truncate >= 0) return w.WriteTruncated(std::to_string(v));
    w.WriteSigned(v);
}

void PrintUnsigned(FormatWriter& w, uint64_t v) {
    if (w.letter == 'c') return w.WriteChar(static_cast<char>(v));
    if (w.truncate >= 0) return w.WriteTruncated(std::to_string(v));
    w.WriteUnsigned(v);
}

void PrintDouble(FormatWriter& w, double v) {
    if (w.letter == 'c') return w.WriteChar(static_cast<char>(static_cast<int64_t>(v)));
    if (w.truncate >= 0) {
        FormatWriter tmp;
        tmp.WriteDouble(v);
        return w.WriteTruncated(tmp.out);
    }
    w.WriteDouble(v);
}

void PrintByte(FormatWriter& w, const void* p) {
    uint8_t v = *static_cast<const uint8_t*>(p);
    switch (w.letter) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            w.WriteUnsigned(v);
            break;
        default:
            w.WriteChar(static_cast<char>(v));
    }
}

void PrintPointer(FormatWriter& w, const void* p) { w.WritePointer(p); }

}  // namespace format_detail

namespace {

// Copies literal text up to the next single '%'; returns the position of that '%' or of the end.
const char* CopyLiteral(std::string& out, const char* f) {
    while (*f) {
        if (f[0] == '%') {
            if (f[1] == '%') {
                out.push_back('%');
                f += 2;
                continue;
            }
            return f;
        }
        out.push_back(*f++);
    }
    return f;
}

}  // namespace

std::string FormatStringArgs(const char* format, const FormatArgument* args, int count) {
    FormatWriter w;
    const char* f = format ? format : "";
    char lastLetter = *f ? f[std::strlen(f) - 1] : 0;
    int i = 0;
    bool blank = false;
    while (i < count) {
        f = CopyLiteral(w.out, f);
        if (*f == '\0') {
            // Surplus arguments print one after another under the last state.
            w.letter = lastLetter;
            for (; i < count; ++i) args[i].print(w, args[i].value);
            return w.out;
        }
        ++f;  // the '%'
        w.state = FormatWriter::State{};
        w.truncate = -1;
        blank = false;
        bool plusGiven = false;
        for (;; ++f) {
            if (*f == '#') {
                w.state.showBase = w.state.showPoint = true;
            } else if (*f == '0') {
                if (w.state.align != Align::Left) {
                    w.state.fill = '0';
                    w.state.align = Align::Internal;
                }
            } else if (*f == '-') {
                w.state.fill = ' ';
                w.state.align = Align::Left;
            } else if (*f == ' ') {
                if (!w.state.showSign) blank = true;
            } else if (*f == '+') {
                w.state.showSign = true;
                blank = false;
                plusGiven = true;
            } else {
                break;
            }
        }
        if (*f == '*') {
            ++f;
            if (i >= count) return w.out;
            int v = args[i].toInt(args[i].value);
            ++i;
            if (v < 0) {
                w.state.fill = ' ';
                w.state.align = Align::Left;
                v = -v;
            }
            w.state.width = v;
            if (i >= count) return w.out;
        } else {
            while (*f >= '0' && *f <= '9') w.state.width = w.state.width * 10 + (*f++ - '0');
        }
        if (*f == '.') {
            ++f;
            w.state.precisionSet = true;
            w.state.precision = 0;
            if (*f == '*') {
                ++f;
                if (i >= count) return w.out;
                w.state.precision = args[i].toInt(args[i].value);
                ++i;
                if (i >= count) return w.out;
            } else if (*f == '-') {
                ++f;
                while (*f >= '0' && *f <= '9') ++f;
            } else {
                while (*f >= '0' && *f <= '9') w.state.precision = w.state.precision * 10 + (*f++ - '0');
            }
        }
        while (*f && std::strchr("hlLjzt", *f)) ++f;
        char c = *f;
        bool integer = false;
        switch (c) {
            case 'd': case 'i': case 'u': w.state.base = Base::Dec; integer = true; break;
            case 'o': w.state.base = Base::Oct; integer = true; break;
            case 'x': case 'p': w.state.base = Base::Hex; integer = true; break;
            case 'X': w.state.base = Base::Hex; w.state.upper = true; integer = true; break;
            case 'e': w.state.floatStyle = FloatStyle::Scientific; break;
            case 'E': w.state.floatStyle = FloatStyle::Scientific; w.state.upper = true; break;
            case 'f': w.state.floatStyle = FloatStyle::Fixed; break;
            case 'F': w.state.floatStyle = FloatStyle::Fixed; w.state.upper = true; break;
            case 'g': w.state.floatStyle = FloatStyle::General; break;
            case 'G': w.state.floatStyle = FloatStyle::General; w.state.upper = true; break;
            case 's':
                w.state.boolWords = true;
                if (w.state.precisionSet) w.truncate = w.state.precision;
                break;
            default: break;
        }
        if (integer && w.state.precisionSet && w.state.width == 0) {
            w.state.width = w.state.precision + (plusGiven ? 1 : 0);
            w.state.align = Align::Internal;
            w.state.fill = '0';
        }
        w.letter = c;
        if (c) ++f;
        const FormatArgument& a = args[i++];
        if (blank) {
            FormatWriter tmp;
            tmp.state = w.state;
            tmp.state.showSign = true;
            tmp.letter = w.letter;
            tmp.truncate = w.truncate;
            a.print(tmp, a.value);
            for (char& ch : tmp.out)
                if (ch == '+') ch = ' ';
            w.out += tmp.out;
        } else {
            a.print(w, a.value);
        }
    }
    CopyLiteral(w.out, f);
    return w.out;
}

}  // namespace lorimo
