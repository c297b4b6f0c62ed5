// Builds a rich text from the fuzzer's bytes (paragraph and span commands over characters that
// stress bidi, clusters, breaks and separators), lays it out and asks every query of the layout.
//
// Input: one flag byte, three size bytes (wrap width, autofit box width and height), then
// commands. A command byte with its top bit clear opens a paragraph whose style the next two bytes
// give; with it set, it adds a span of (byte & 0x3F) characters in the style the next byte gives,
// each character taken from one byte.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/text/fonts/FontManager.h"
#include "engine/text/richtext/RichText.h"
#include "engine/text/richtext/RichTextLayout.h"
#include "foundation/Log.h"

using namespace lorimo;

namespace {

constexpr wchar_t kAlphabet[] = {
    L'a', L'f', L'i', L' ', L'!', L'1', L'.', L'-', L'\n', L'\r', L'\t', 0x2028, 0x2029, 0x0085, 0x0301, 0x0308,
    0x05D0, 0x05D1, 0x0627, 0x0644, 0x0661, 0x200C, 0x200D, 0x200F, 0x202E, 0x2066, 0x001C, 0x00A0, 0x4E00, 0x0E01,
    0xFFFD, 0x1F600,
};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

wchar_t Character(uint8_t b) {
    constexpr size_t count = sizeof(kAlphabet) / sizeof(kAlphabet[0]);
    if (b < 0xE0) return kAlphabet[b % count];
    return static_cast<wchar_t>(0x20 + (b - 0xE0) * 0x2000);  // wider code points, unassigned ones included
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FontManager* fonts = [] {
        SetLogEnabled(false);
        return new FontManager();
    }();
    Input in{data, size};
    const uint8_t flags = in.Next();
    const double width = in.Next() * 2.0;
    const double boxWidth = in.Next() * 2.0;
    const double boxHeight = in.Next() * 2.0;

    RichTextBuilder builder;
    builder.SetFlag((flags & 1) != 0);
    builder.SetPairTableLineBreaks((flags & 2) != 0);
    std::wstring allText;
    while (!in.Empty()) {
        const uint8_t command = in.Next();
        RichTextSpanStyle style;
        if ((command & 0x80) == 0) {
            const uint8_t a = in.Next();
            const uint8_t b = in.Next();
            RichTextParagraphStyle p;
            p.direction = static_cast<BidiDirection>(a & 3);
            p.alignment = (a >> 2) & 7;  // 4 to 7 are not alignments
            p.listType = static_cast<RichTextListType>((a >> 5) % 5);
            p.listNumber = static_cast<int32_t>(command) * 37 - 200;
            p.indent = static_cast<float>(b & 15) * 4;
            p.lineSpacing = static_cast<float>(b >> 4) * 0.25f;
            style.fontSize = static_cast<float>(command & 31);
            builder.AddParagraph(p, style);
            continue;
        }
        const uint8_t s = in.Next();
        style.fontSize = static_cast<float>((s & 7) * 6);
        style.scriptPosition = (s >> 3) & 3;
        style.letterSpacing = (s & 0x20) ? -0.1f : ((s & 0x40) ? 0.3f : 0.0f);
        style.underline = (s & 0x80) != 0;
        style.strikethrough = (s & 0x10) != 0;
        style.face.bold = (s >> 6) & 1;
        style.color = Color32(s * 0x01010101u);
        std::wstring text;
        for (int n = command & 0x3F; n > 0 && !in.Empty(); --n) text.push_back(Character(in.Next()));
        builder.AddSpan(text.data(), text.size(), style);
        allText += text;
        if (flags & 4) builder.ForceStyle(static_cast<int32_t>(text.size()) - 3, static_cast<int32_t>(allText.size()));
    }
    std::optional<RichText> richText = builder.Build();
    HasSpaceWithoutBreak(allText);
    if (!richText) return 0;

    RichTextLayoutOptions options;
    options.overhangBug = (flags & 8) != 0;
    options.extraLineGap = (flags & 16) != 0;
    options.autofitSplitsWords = (flags & 32) != 0;
    if (flags & 64) options.width = width;
    if (flags & 128) options.autofit = RichTextAutofit{boxWidth, boxHeight, static_cast<int32_t>(flags & 3)};
    const RichTextLayout layout = RichTextLayout::Create(*fonts, *richText, options);

    layout.GetDrawList(glm::dvec2(3, 5));
    const int32_t length = static_cast<int32_t>(layout.text.size());
    for (int32_t start = -1; start <= length; start += 3) {
        layout.GetRangeBounds(start, start + 4);
        layout.GetSelectionBounds(start, length + 1);
        layout.GetParagraphIndex(start);
    }
    return 0;
}
