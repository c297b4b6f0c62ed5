#include "foundation/FormatString.h"

#include <locale.h>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

namespace lorimo {
namespace {

using Align = FormatWriter::Align;
using Base = FormatWriter::Base;
using FloatStyle = FormatWriter::FloatStyle;

// Writes prefix (sign or base) and body, padded to the width; internal alignment puts the fill
// between the two.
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

void ToUpper(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string Digits(uint64_t v, Base base, bool upper) {
    char buf[32];
    int radix = base == Base::Hex ? 16 : base == Base::Oct ? 8 : 10;
    auto r = std::to_chars(buf, buf + sizeof buf, v, radix);
    std::string s(buf, r.ptr);
    if (upper) ToUpper(s);
    return s;
}

// The C locale, for floating-point text that must not depend on the process locale.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// printf's floating-point conversion of a non-negative magnitude, in the C locale.
std::string FloatText(double magnitude, char conversion, bool showPoint, int precision) {
    char spec[8];
    char* p = spec;
    *p++ = '%';
    if (showPoint) *p++ = '#';
    *p++ = '.';
    *p++ = '*';
    *p++ = conversion;
    *p = '\0';
    locale_t previous = uselocale(CLocale());
    std::string text(64, '\0');
    int n = std::snprintf(text.data(), text.size(), spec, precision, magnitude);
    if (n >= static_cast<int>(text.size())) {
        text.resize(static_cast<size_t>(n) + 1);
        n = std::snprintf(text.data(), text.size(), spec, precision, magnitude);
    }
    uselocale(previous);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

}  // namespace

void FormatWriter::WritePadded(std::string_view text) {
    Emit(*this, {}, text);
}

void FormatWriter::WriteTruncated(std::string_view text) {
    out.append(text.substr(0, truncate < 0 ? text.size() : static_cast<size_t>(truncate)));
}

namespace {

// Integers of either signedness; `negative` with `magnitude` for decimal, the raw bits otherwise.
void WriteInteger(FormatWriter& w, bool isSigned, bool negative, uint64_t magnitude, uint64_t bits) {
    const auto& st = w.state;
    std::string_view prefix;
    if (st.base == Base::Dec) {
        if (negative)
            prefix = "-";
        else if (st.showSign && isSigned)
            prefix = "+";
        Emit(w, prefix, Digits(magnitude, Base::Dec, false));
        return;
    }
    if (st.showBase && bits != 0) {
        if (st.base == Base::Hex) prefix = st.upper ? "0X" : "0x";
        if (st.base == Base::Oct) prefix = "0";
    }
    Emit(w, prefix, Digits(bits, st.base, st.upper));
}

}  // namespace

void FormatWriter::WriteUnsigned(uint64_t v) {
    WriteInteger(*this, false, false, v, v);
}

void FormatWriter::WriteSigned(int64_t v, int bits) {
    uint64_t raw = static_cast<uint64_t>(v);
    if (bits < 64) raw &= (uint64_t{1} << bits) - 1;
    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    WriteInteger(*this, true, v < 0, mag, raw);
}

void FormatWriter::WriteDouble(double v) {
    char conversion = state.floatStyle == FloatStyle::Fixed        ? 'f'
                      : state.floatStyle == FloatStyle::Scientific ? 'e'
                                                                   : 'g';
    if (state.upper) conversion = static_cast<char>(conversion - 'a' + 'A');
    int precision = state.precision < 0 ? 6 : state.precision;
    std::string body = FloatText(std::fabs(v), conversion, state.showPoint, precision);
    const char* prefix = std::signbit(v) ? "-" : state.showSign ? "+" : "";
    Emit(*this, prefix, body);
}

void FormatWriter::WriteBool(bool v) {
    if (state.boolWords)
        WritePadded(v ? "true" : "false");
    else
        WriteSigned(v ? 1 : 0);
}

void FormatWriter::WriteChar(char c) {
    WritePadded(std::string_view(&c, 1));
}

void FormatWriter::WritePointer(const void* p) {
    std::string digits = Digits(reinterpret_cast<uintptr_t>(p), Base::Hex, false);
    if (truncate >= 0 && letter != 'p') {
        WriteTruncated("0x" + digits);
        return;
    }
    Emit(*this, "0x", digits);
}

namespace format_detail {

int32_t DoubleToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

std::string StreamText(void (*write)(std::ostream&, const void*), const void* value) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    write(os, value);
    return os.str();
}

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

void PrintStringView(FormatWriter& w, const void* p) {
    const auto& s = *static_cast<const std::string_view*>(p);
    if (w.truncate >= 0)
        w.WriteTruncated(s);
    else
        w.WritePadded(s);
}

void PrintString(FormatWriter& w, const void* p) {
    std::string_view s = *static_cast<const std::string*>(p);
    PrintStringView(w, &s);
}

void PrintOwnText(FormatWriter& w, const std::string& text) {
    PrintString(w, &text);
}

void PrintBool(FormatWriter& w, const void* p) {
    bool v = *static_cast<const bool*>(p);
    if (w.letter == 'c') return w.WriteChar(static_cast<char>(v));
    if (w.truncate >= 0) return w.WriteTruncated(v ? "1" : "0");
    w.WriteBool(v);
}

void PrintSigned(FormatWriter& w, int64_t v, int bits) {
    if (w.letter == 'c') return w.WriteChar(static_cast<char>(v));
    if (w.truncate >= 0) return w.WriteTruncated(std::to_string(v));
    w.WriteSigned(v, bits);
}

void PrintUnsigned(FormatWriter& w, uint64_t v) {
    if (w.letter == 'c') return w.WriteChar(static_cast<char>(v));
    if (w.truncate >= 0) return w.WriteTruncated(std::to_string(v));
    w.WriteUnsigned(v);
}

void PrintDouble(FormatWriter& w, double v) {
    if (w.letter == 'c') {
        int64_t whole = std::isnan(v)  ? 0
                        : v >= 9.2e18  ? INT64_MAX
                        : v <= -9.2e18 ? INT64_MIN
                                       : static_cast<int64_t>(v);
        return w.WriteChar(static_cast<char>(whole));
    }
    if (w.truncate >= 0) {
        FormatWriter tmp;
        tmp.WriteDouble(v);
        return w.WriteTruncated(tmp.out);
    }
    w.WriteDouble(v);
}

void PrintCharacter(FormatWriter& w, int value, char c) {
    switch (w.letter) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            w.WriteSigned(value, 32);
            break;
        default:
            w.WriteChar(c);
    }
}

void PrintPointer(FormatWriter& w, const void* p) {
    w.WritePointer(p);
}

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

// Reads decimal digits, saturating instead of overflowing.
int ParseInt(const char*& f) {
    int v = 0;
    while (*f >= '0' && *f <= '9') {
        int d = *f++ - '0';
        v = v > (INT_MAX - d) / 10 ? INT_MAX : v * 10 + d;
    }
    return v;
}

}  // namespace

std::string FormatStringArgs(const char* format, const FormatArgument* args, int count) {
    FormatWriter w;
    const char* f = format ? format : "";
    const size_t formatLength = std::strlen(f);
    int i = 0;
    while (i < count) {
        f = CopyLiteral(w.out, f);
        if (*f == '\0') {
            // Surplus arguments follow one another under the state of the last conversion,
            // with the format's last character as their conversion letter.
            w.letter = formatLength ? format[formatLength - 1] : 0;
            w.truncate = -1;
            for (; i < count; ++i) args[i].print(w, args[i].value);
            return w.out;
        }
        ++f;  // the '%'
        w.state = FormatWriter::State{};
        w.truncate = -1;
        bool blank = false;
        bool plusGiven = false;
        bool widthSet = false;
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
        if (*f >= '0' && *f <= '9') {
            widthSet = true;
            w.state.width = ParseInt(f);
        } else if (*f == '*') {
            ++f;
            widthSet = true;
            int64_t v = i < count ? args[i].toInt(args[i].value) : 0;
            if (i < count) ++i;
            if (v < 0) {
                w.state.fill = ' ';
                w.state.align = Align::Left;
                v = -v;
            }
            w.state.width = v > INT_MAX ? INT_MAX : static_cast<int>(v);
        }
        if (*f == '.') {
            ++f;
            w.state.precisionSet = true;
            w.state.precision = 0;
            if (*f == '*') {
                ++f;
                w.state.precision = i < count ? args[i].toInt(args[i].value) : 0;
                if (i < count) ++i;
            } else if (*f == '-') {
                ++f;
                ParseInt(f);
            } else {
                w.state.precision = ParseInt(f);
            }
        }
        while (*f && std::strchr("hlLjzt", *f)) ++f;
        char c = *f;
        bool integer = false;
        switch (c) {
            case 'd':
            case 'i':
            case 'u':
                w.state.base = Base::Dec;
                integer = true;
                break;
            case 'o':
                w.state.base = Base::Oct;
                integer = true;
                break;
            case 'x':
            case 'p':
                w.state.base = Base::Hex;
                integer = true;
                break;
            case 'X':
                w.state.base = Base::Hex;
                w.state.upper = true;
                integer = true;
                break;
            case 'e':
                w.state.floatStyle = FloatStyle::Scientific;
                w.state.base = Base::Dec;
                break;
            case 'E':
                w.state.floatStyle = FloatStyle::Scientific;
                w.state.base = Base::Dec;
                w.state.upper = true;
                break;
            case 'f':
                w.state.floatStyle = FloatStyle::Fixed;
                break;
            case 'F':
                w.state.floatStyle = FloatStyle::Fixed;
                w.state.upper = true;
                break;
            case 'g':
                w.state.floatStyle = FloatStyle::General;
                w.state.base = Base::Dec;
                break;
            case 'G':
                w.state.floatStyle = FloatStyle::General;
                w.state.base = Base::Dec;
                w.state.upper = true;
                break;
            case 's':
                w.state.boolWords = true;
                if (w.state.precisionSet) w.truncate = w.state.precision;  // negative: none
                break;
            default:
                break;
        }
        if (integer && w.state.precisionSet && !widthSet) {
            w.state.width = w.state.precision + (plusGiven ? 1 : 0);
            w.state.align = Align::Internal;
            w.state.fill = '0';
        }
        w.letter = c;
        if (c) ++f;
        // A '*' that took the last argument leaves nothing to print.
        if (i >= count) return w.out;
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
