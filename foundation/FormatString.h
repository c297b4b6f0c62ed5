#pragma once
// printf-style message formatting over typed arguments.
//
// Each argument becomes a FormatArgument record on the caller's stack: a borrowed pointer to the
// value, a print operation for its type and a to-integer operation (used for `*` widths and
// precisions). Numbers are always written in the C locale.

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace lorimo {

// Output buffer plus the formatting state of the conversion being printed.
class FormatWriter {
public:
    enum class Align : uint8_t { Right, Left, Internal };
    enum class Base : uint8_t { Dec, Oct, Hex };
    enum class FloatStyle : uint8_t { General, Fixed, Scientific };

    struct State {
        int width = 0;
        int precision = 6;
        bool precisionSet = false;
        char fill = ' ';
        Align align = Align::Right;
        Base base = Base::Dec;
        FloatStyle floatStyle = FloatStyle::General;
        bool showBase = false;
        bool showPoint = false;
        bool showSign = false;
        bool upper = false;
        bool boolWords = false;
    };

    std::string out;
    State state;
    char letter = 0;    // conversion letter of the current directive (0: none)
    int truncate = -1;  // truncation length ("s" with a precision), -1 when none

    // Writes text padded to the width by the alignment and fill.
    void WritePadded(std::string_view text);
    // Writes text cut to the truncation length, without padding.
    void WriteTruncated(std::string_view text);
    // A signed value of the given bit width; in octal and hexadecimal a negative value shows the
    // two's complement of that width, as an unsigned value of the same width would.
    void WriteSigned(int64_t value, int bits = 64);
    void WriteUnsigned(uint64_t value);
    void WriteDouble(double value);
    void WriteBool(bool value);
    void WriteChar(char c);
    void WritePointer(const void* p);
};

struct FormatArgument {
    const void* value;
    void (*print)(FormatWriter&, const void*);
    int32_t (*toInt)(const void*);
};

// Text form of the engine's own types: a type T takes part in formatting when an overload
// `std::string ToFormatText(const T&)` is declared in T's own namespace (it is found by
// argument-dependent lookup), or else when it has a stream output operator `operator<<`, which
// then writes into a stream in the classic locale.
namespace format_detail {

template <class T>
int32_t ZeroToInt(const void*) {
    return 0;
}
template <class T>
int32_t IntegralToInt(const void* p) {
    return static_cast<int32_t>(static_cast<int64_t>(*static_cast<const T*>(p)));
}
// Truncates toward zero; values beyond the 32-bit range saturate and NaN gives 0.
int32_t DoubleToInt(double v);
template <class T>
int32_t FloatToInt(const void* p) {
    return DoubleToInt(static_cast<double>(*static_cast<const T*>(p)));
}

void PrintCString(FormatWriter& w, const void* p);
void PrintString(FormatWriter& w, const void* p);
void PrintStringView(FormatWriter& w, const void* p);
void PrintBool(FormatWriter& w, const void* p);
void PrintSigned(FormatWriter& w, int64_t v, int bits);
void PrintUnsigned(FormatWriter& w, uint64_t v);
void PrintDouble(FormatWriter& w, double v);
void PrintCharacter(FormatWriter& w, int value, char c);
void PrintPointer(FormatWriter& w, const void* p);
void PrintOwnText(FormatWriter& w, const std::string& text);

template <class T>
void PrintIntegral(FormatWriter& w, const void* p) {
    T v = *static_cast<const T*>(p);
    if constexpr (std::is_signed_v<T>)
        PrintSigned(w, static_cast<int64_t>(v), static_cast<int>(sizeof(T) * 8));
    else
        PrintUnsigned(w, static_cast<uint64_t>(v));
}
template <class T>
void PrintFloat(FormatWriter& w, const void* p) {
    PrintDouble(w, static_cast<double>(*static_cast<const T*>(p)));
}
template <class T>
concept HasFormatText = requires(const T& v) {
    { ToFormatText(v) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasStreamOutput = requires(std::ostream& os, const T& v) {
    os << v;
};

std::string StreamText(void (*write)(std::ostream&, const void*), const void* value);
template <class T>
void StreamWrite(std::ostream& os, const void* p) {
    os << *static_cast<const T*>(p);
}

template <class T>
void PrintOwn(FormatWriter& w, const void* p) {
    if constexpr (HasFormatText<T>)
        PrintOwnText(w, ToFormatText(*static_cast<const T*>(p)));
    else
        PrintOwnText(w, StreamText(&StreamWrite<T>, p));
}
// The pointer itself is stored in the record, so the record points at the caller's pointer.
template <class P>
void PrintPointerValue(FormatWriter& w, const void* p) {
    P ptr = *static_cast<const P*>(p);
    if constexpr (std::is_function_v<std::remove_pointer_t<P>>)
        PrintPointer(w, reinterpret_cast<const void*>(ptr));
    else
        PrintPointer(w, static_cast<const void*>(ptr));
}
// Single-byte characters and bytes: a number for the integer letters, otherwise the character.
template <class T>
void PrintCharType(FormatWriter& w, const void* p) {
    T v = *static_cast<const T*>(p);
    PrintCharacter(w, static_cast<int>(v), static_cast<char>(v));
}
inline void PrintNull(FormatWriter& w, const void*) {
    PrintPointer(w, nullptr);
}
inline void PrintCStringValue(FormatWriter& w, const void* p) {
    PrintCString(w, *static_cast<const char* const*>(p));
}

}  // namespace format_detail

template <class T>
FormatArgument MakeFormatArgument(const T& v) {
    using namespace format_detail;
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return {&v, &PrintBool, &IntegralToInt<bool>};
    } else if constexpr (std::is_same_v<U, unsigned char> || std::is_same_v<U, signed char> ||
                         std::is_same_v<U, char>) {
        return {&v, &PrintCharType<U>, &IntegralToInt<U>};
    } else if constexpr (std::is_enum_v<U> && HasFormatText<U>) {
        // An enumeration with a text form of its own prints that text for %s.
        return {&v, &PrintOwn<U>, &IntegralToInt<std::underlying_type_t<U>>};
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        if constexpr (std::is_enum_v<U>) {
            using I = std::underlying_type_t<U>;
            return {&v, &PrintIntegral<I>, &IntegralToInt<I>};
        } else {
            return {&v, &PrintIntegral<U>, &IntegralToInt<U>};
        }
    } else if constexpr (std::is_floating_point_v<U>) {
        return {&v, &PrintFloat<U>, &FloatToInt<U>};
    } else if constexpr (std::is_same_v<U, std::string>) {
        return {&v, &PrintString, &ZeroToInt<U>};
    } else if constexpr (std::is_same_v<U, std::string_view>) {
        return {&v, &PrintStringView, &ZeroToInt<U>};
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return {&v, &PrintCStringValue, &ZeroToInt<U>};
    } else if constexpr (std::is_null_pointer_v<U>) {
        return {&v, &PrintNull, &ZeroToInt<U>};
    } else if constexpr (std::is_pointer_v<U>) {
        return {&v, &PrintPointerValue<U>, &ZeroToInt<U>};
    } else {
        static_assert(HasFormatText<U> || HasStreamOutput<U>,
                      "FormatString: the type needs ToFormatText or operator<<");
        return {&v, &PrintOwn<U>, &ZeroToInt<U>};
    }
}

std::string FormatStringArgs(const char* format, const FormatArgument* args, int count);

namespace format_detail {
// Character arrays (string literals) print as C strings.
template <class T>
decltype(auto) Decay(const T& v) {
    if constexpr (std::is_array_v<T>)
        return static_cast<const std::remove_extent_t<T>*>(v);
    else
        return (v);
}
}  // namespace format_detail

// Returns the format with each conversion directive replaced by the next argument.
template <class... Args>
std::string FormatString(const char* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatStringArgs(format, nullptr, 0);
    } else {
        // Arrays decay to pointers held in this tuple so that the records can point at them.
        // Non-arrays are held by reference, so no argument is copied.
        const std::tuple<decltype(format_detail::Decay(args))...> decayed(format_detail::Decay(args)...);
        return std::apply(
            [&](const auto&... v) {
                const FormatArgument records[] = {MakeFormatArgument(v)...};
                return FormatStringArgs(format, records, static_cast<int>(sizeof...(Args)));
            },
            decayed);
    }
}

}  // namespace lorimo
