#pragma once
// UTF-8 / UTF-32 conversion and Unicode 13.0 lookups for text layout and font fallback.
// UTF-32 text is held in std::wstring (32-bit units). All functions are stateless and may run
// on any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lorimo {

// A four-character tag (OpenType or ISO 15924), the first character in the top byte.
inline constexpr uint32_t kUnknownScriptTag = 0x5A7A7A7A;  // "Zzzz"

// True when text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF. An empty text is valid.
bool IsValidUtf8(const std::string& text);

// Decodes UTF-8. Each sequence as long as its lead byte says becomes one code point, or U+FFFD
// when it is malformed; a byte that cannot start a sequence becomes U+FFFD, and a sequence cut
// short by the end of the text becomes one U+FFFD that ends the result. So the result holds
// exactly CountUtf8CodePoints units and only Unicode scalar values.
std::wstring Utf8ToWide(const std::string& text);

// Encodes code points as UTF-8. A surrogate value becomes U+FFFD; a value above U+10FFFF
// (a negative unit included) writes nothing.
std::string WideToUtf8(const std::wstring& text);

// Code points in UTF-8 bytes, stepping by the length each lead byte gives (one byte for a byte
// that cannot start a sequence); a sequence that runs past the end counts once.
size_t CountUtf8CodePoints(const char* data, size_t length);

// Bytes that WideToUtf8 writes for the units.
size_t Utf8Length(const wchar_t* codePoints, size_t count);

// The tag's characters, top byte first, up to the first zero byte.
std::string TagToString(uint32_t tag);

// The script tag of a text of exactly four ASCII letters, capitalised like ISO 15924 ("Latn");
// 0 for anything else.
uint32_t ParseScriptTag(const std::string& text);

// The number (1 to 308) of the Unicode block that holds the code point, 0 when none does.
uint32_t GetUnicodeBlock(uint32_t codePoint);

// The ISO 15924 tag of the script of the code point's block, "Zzzz" when the block has none.
uint32_t GetScriptTag(uint32_t codePoint);

// True for code points with the Extended_Pictographic (emoji) property.
bool IsExtendedPictographic(uint32_t codePoint);

}  // namespace lorimo
