#pragma once
// Font files for the font tests: the fonts written at build time by make_test_fonts.py, and the
// Arimo and DejaVu fonts of the system.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lorimo::test {

inline std::string TestFontPath(const std::string& name) {
    return std::string(LORIMO_TEST_FONT_DIR) + "/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> TestFontBytes(const std::string& name) {
    return ReadBytes(TestFontPath(name));
}

// Glyph indices of the generated fonts.
inline constexpr uint32_t kSpaceGlyph = 1;
inline constexpr uint32_t kSquareGlyph = 2;    // "A": (100, 0) to (500, 700), advance 600
inline constexpr uint32_t kTriangleGlyph = 3;  // "B": (50, 0), (300, 600), (550, 0)

}  // namespace lorimo::test
