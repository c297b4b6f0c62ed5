#include "engine/vector/swf/SWFFontTags.h"

#include <algorithm>

#include "engine/vector/swf/SWFBudget.h"

namespace lorimo::xvg::swf {

namespace {

// Reads the glyphs whose byte lengths the offsets give. 1 when an offset goes backwards or a glyph
// runs past the tag end.
int ReadGlyphs(SWFStream& reader, const Tag& tag, const std::vector<int64_t>& offsets,
               std::vector<std::vector<uint8_t>>& glyphs) {
    const size_t n = offsets.size() - 1;
    // An empty glyph costs memory and two bytes of offset table: the glyphs count against the
    // budget, and a font past it is not read.
    if (SWFBudget* budget = reader.GetBudget(); budget && budget->TakeRecords(n, reader.GetPosition(), "font glyph") < n)
        return 1;
    glyphs.resize(n);
    for (size_t j = 0; j < n; ++j) {
        const int64_t length = offsets[j + 1] - offsets[j];
        if (length < 0 || reader.GetPosition() + length > tag.GetEnd()) return 1;
        if (length != 0) glyphs[j] = Tag::ReadBytes(reader, length);
    }
    return 0;
}

}  // namespace

int DEFINEFONT::Read(SWFStream& reader) {
    switch (code) {
        case 10: version = 1; break;
        case 48: version = 2; break;
        case 75: version = 3; break;
        default: return 1;
    }
    id = reader.ReadUI16("ID");
    if (version == 1) {
        const int64_t tableStart = reader.GetPosition();
        const uint16_t o0 = reader.ReadUI16("offset[0]");
        const int64_t n = o0 / 2;
        // The offset table cannot be longer than the tag.
        if (tableStart + o0 > GetEnd()) return 1;
        std::vector<int64_t> offsets(static_cast<size_t>(n) + 1);
        if (n > 0) offsets[0] = o0;
        if (o0 >= 4) {
            for (int64_t i = 1; i < n; ++i) offsets[static_cast<size_t>(i)] = reader.ReadUI16("offset[i]");
        }
        offsets[static_cast<size_t>(n)] = GetEnd() - tableStart;
        return ReadGlyphs(reader, *this, offsets, glyphShapes);
    }

    flags = reader.ReadUI8("flags");
    language = reader.ReadUI8("lang");
    const uint8_t nameLength = reader.ReadUI8("name_length");
    name = ReadBytes(reader, nameLength);
    const uint16_t n = reader.ReadUI16("glyph_count");
    if (n == 0) return 0;
    const bool wideOffsets = (flags & kWideOffsets) != 0;
    const int offsetBytes = wideOffsets ? 4 : 2;
    // n offsets and the code table offset must fit in the tag before anything is allocated.
    if (reader.GetPosition() + int64_t{offsetBytes} * (n + 1) > GetEnd()) return 1;
    std::vector<int64_t> offsets(static_cast<size_t>(n) + 1);
    for (size_t i = 0; i < n; ++i) {
        offsets[i] = wideOffsets ? reader.ReadUI32("offset[i]") : reader.ReadUI16("offset[i]");
    }
    offsets[n] = wideOffsets ? reader.ReadUI32("code_table_offset") : reader.ReadUI16("code_table_offset");
    if (ReadGlyphs(reader, *this, offsets, glyphShapes) != 0) return 1;

    const bool wideCodes = (flags & kWideCodes) != 0;
    codeTable.reserve(std::min<size_t>(n, static_cast<size_t>(reader.RemainingOrMax())));
    for (size_t i = 0; i < n; ++i) codeTable.push_back(wideCodes ? reader.ReadUI16("code[i]") : reader.ReadUI8("code[i]"));
    if ((flags & kHasLayout) == 0) return 0;

    ascent = reader.ReadUI16("ascent");
    descent = reader.ReadUI16("descent");
    leading = reader.ReadSI16("leading");
    advances.reserve(std::min<size_t>(n, static_cast<size_t>(reader.RemainingOrMax() / 2)));
    for (size_t i = 0; i < n; ++i) advances.push_back(reader.ReadSI16("advance[i]"));
    bounds.reserve(std::min<size_t>(n, static_cast<size_t>(reader.RemainingOrMax())));
    for (size_t i = 0; i < n; ++i) bounds.emplace_back(reader);
    const uint16_t kerningCount = reader.ReadUI16("kerning_count");
    // A kerning record takes at least four bytes.
    const int64_t kept = std::min<int64_t>(kerningCount, reader.RemainingOrMax() / 4);
    kerning.reserve(static_cast<size_t>(kept));
    for (int64_t i = 0; i < kept; ++i) kerning.emplace_back(reader, wideCodes);
    return 0;
}

std::vector<std::unique_ptr<SHAPE::RECORD>> DEFINEFONT::ReadGlyphShape(size_t glyphIndex) const {
    if (glyphIndex >= glyphShapes.size()) return {};
    const std::vector<uint8_t>& bytes = glyphShapes[glyphIndex];
    InputMemoryStream memory(bytes.data(), bytes.size());
    SWFStream stream(&memory, static_cast<int64_t>(bytes.size()));
    SHAPE shape(stream, 3, static_cast<int>(bytes.size()));
    return ReadAllRecords(shape, stream);
}

int DEFINETEXT::Read(SWFStream& reader) {
    version = code == 11 ? 1 : 2;
    id = reader.ReadUI16("ID");
    bounds = RECT(reader);
    matrix = MATRIX(reader);
    const uint8_t indexBits = reader.ReadUI8("index_bits");
    const uint8_t advanceBits = reader.ReadUI8("advance_bits");
    while (reader.GetPosition() < GetEnd()) {
        TEXTRECORD record(reader, version, indexBits, advanceBits);
        if (record.flags == 0) break;
        records.push_back(std::move(record));
    }
    return 0;
}

int DEFINEEDITTEXT::Read(SWFStream& reader) {
    id = reader.ReadUI16("ID");
    bounds = RECT(reader);
    reader.AlignToByte();
    static const char* const kNames[16] = {
        "has_text", "has_word_wrap", "has_multiline", "has_password", "has_readonly", "has_text_color",
        "has_max_length", "has_font", "has_font_class", "has_autosize", "has_layout", "has_noselect",
        "has_border", "has_static", "has_html", "has_outlines"};
    for (int i = 0; i < 16; ++i) {
        if (reader.ReadUB(1, kNames[i])) flags |= static_cast<uint16_t>(1u << i);
    }
    if (flags & kHasFont) fontId = reader.ReadUI16("font_id");
    if (flags & kHasFontClass) fontClass = reader.ReadString("font_class");
    if (flags & kHasFont) fontHeight = reader.ReadUI16("font_height");
    if (flags & kHasTextColor) textColor = RGBA(reader);
    if (flags & kHasMaxLength) maxLength = reader.ReadUI16("max_length");
    if (flags & kHasLayout) {
        align = reader.ReadUI8("align");
        leftMargin = reader.ReadUI16("left_margin");
        rightMargin = reader.ReadUI16("right_margin");
        indent = reader.ReadUI16("indent");
        leading = reader.ReadSI16("leading");
    }
    varName = reader.ReadString("var_name");
    if (flags & kHasText) initialText = reader.ReadString("initial_text");
    return 0;
}

int DEFINEBUTTON::Read(SWFStream& reader) {
    if (code == 7) {
        version = 1;
    } else if (code == 34) {
        version = 2;
    } else {
        return 1;
    }
    id = reader.ReadUI16("ID");
    uint16_t actionOffset = 0;
    if (version == 2) {
        reader.ReadUI8("reserved");
        actionOffset = reader.ReadUI16("action_offset");
    }
    for (;;) {
        BUTTONRECORD record(reader, version);
        if (record.flags == 0) break;
        records.push_back(std::move(record));
    }
    if (version == 1) {
        for (;;) {
            auto action = ReadActionRecord(reader);
            if (action->code == 0) break;
            BUTTONCONDACTION condition;
            condition.flags = 0x0800;
            condition.actions.push_back(std::move(action));
            actions.push_back(std::move(condition));
        }
    } else if (actionOffset != 0) {
        for (;;) {
            actions.emplace_back(reader);
            if (actions.back().condActionSize == 0) break;
        }
    }
    return 0;
}

}  // namespace lorimo::xvg::swf
