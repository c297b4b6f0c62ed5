#include "engine/text/fonts/LegacyFontMetrics.h"

#include <charconv>
#include <sstream>

#include "engine/text/TextResources.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {

bool ParseFloat(const std::string& text, float& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// One row a line: the file name, ascent and descent, separated by spaces; "#" starts a comment.
LegacyFontMetrics::Table BuildTable() {
    LegacyFontMetrics::Table table;
    table.max_load_factor(1.0f);
    const EmbeddedResource* rows = FindTextResource("legacy_font_metrics.txt");
    if (!rows) return table;
    std::istringstream in{std::string(rows->Text())};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, ascent, descent;
        if (!(fields >> name) || name[0] == '#') continue;
        LegacyMetrics metrics;
        if (fields >> ascent >> descent && ParseFloat(ascent, metrics.ascent) &&
            ParseFloat(descent, metrics.descent))
            table.emplace(name, metrics);
    }
    return table;
}

// The table is complete before the program's main entry, so lookups never race its construction.
[[maybe_unused]] const bool kTableReady = (LegacyFontMetrics::InitTable(), true);

}  // namespace

void LegacyFontMetrics::InitTable() {
    GetTable();
}

const LegacyFontMetrics::Table& LegacyFontMetrics::GetTable() {
    static const Table table = BuildTable();
    return table;
}

void LegacyFontMetrics::Apply(FontManager& fonts, FontId font, const std::string& fontFileName) {
    if (!font.IsUserFont()) return;
    const FontMetrics* current = FontManager::GetMetrics(fonts.GetFont(font));
    if (!current) return;
    FontMetrics metrics = *current;
    bool changed = false;

    const Table& table = GetTable();
    if (auto it = table.find(fontFileName); it != table.end()) {
        LogFormat(LOG_INFO, "Using legacy metrics for %s", fontFileName);
        // Single precision throughout, truncated toward zero, as the stored values were made.
        const float unitsPerEm = static_cast<float>(metrics.unitsPerEm);
        const float ascent = it->second.ascent * unitsPerEm;
        const float descent = -it->second.descent * unitsPerEm;
        metrics.ascender = static_cast<int32_t>(ascent / 24.0f);
        metrics.descender = static_cast<int32_t>(descent / 24.0f);
        metrics.lineGap = 0;
        metrics.kerningDisabled = 1;
        metrics.ligaturesDisabled = 1;
        changed = true;
    }
    if (metrics.hasKernTable && !metrics.hasGposTable) {
        LogFormat(LOG_INFO, "Disabled kerning for %s", fontFileName);
        metrics.kerningDisabled = 1;
        changed = true;
    }
    if (changed) fonts.SetFontMetrics(font, metrics);
}

}  // namespace lorimo
