#include "engine/vector/swf/SWFRecords.h"

#include <algorithm>

#include "engine/vector/swf/SWFBudget.h"

namespace lorimo::xvg::swf {

RECT::RECT(SWFStream& stream) {
    TraceScopeGuard scope(stream, "RECT");
    stream.AlignToByte();
    const int n = static_cast<int>(stream.ReadUB(5, "bits"));
    xmin = stream.ReadSB(n, "xmin");
    xmax = stream.ReadSB(n, "xmax");
    ymin = stream.ReadSB(n, "ymin");
    ymax = stream.ReadSB(n, "ymax");
}

MATRIX::MATRIX(SWFStream& stream) {
    TraceScopeGuard scope(stream, "MATRIX");
    stream.AlignToByte();
    if (stream.ReadUB(1, "has_scale")) {
        const int n = static_cast<int>(stream.ReadUB(5, "scale_bits"));
        scaleX = stream.ReadFB(n, "x_scale");
        scaleY = stream.ReadFB(n, "y_scale");
    }
    if (stream.ReadUB(1, "has_rotate")) {
        const int n = static_cast<int>(stream.ReadUB(5, "rotate_bits"));
        rotateSkew0 = stream.ReadFB(n, "rotate_skew0");
        rotateSkew1 = stream.ReadFB(n, "rotate_skew1");
    }
    const int n = static_cast<int>(stream.ReadUB(5, "translate_bits"));
    translateX = stream.ReadSB(n, "translate_x");
    translateY = stream.ReadSB(n, "translate_y");
}

RGB::RGB(SWFStream& stream) {
    TraceScopeGuard scope(stream, "RGB");
    r = stream.ReadUI8("r");
    g = stream.ReadUI8("g");
    b = stream.ReadUI8("b");
}

RGBA::RGBA(SWFStream& stream) {
    TraceScopeGuard scope(stream, "RGBA");
    r = stream.ReadUI8("r");
    g = stream.ReadUI8("g");
    b = stream.ReadUI8("b");
    a = stream.ReadUI8("a");
}

ARGB::ARGB(SWFStream& stream) {
    TraceScopeGuard scope(stream, "ARGB");
    a = stream.ReadUI8("a");
    r = stream.ReadUI8("r");
    g = stream.ReadUI8("g");
    b = stream.ReadUI8("b");
}

RGBA ReadColor(SWFStream& stream, bool rgbOnly) { return rgbOnly ? RGBA(RGB(stream)) : RGBA(stream); }

CXFORM::CXFORM(SWFStream& stream, bool alpha) {
    TraceScopeGuard scope(stream, alpha ? "CXFORMALPHA" : "CXFORM");
    withAlpha = alpha ? 1 : 0;
    stream.AlignToByte();
    hasAdd = static_cast<uint8_t>(stream.ReadUB(1, "has_add"));
    hasMul = static_cast<uint8_t>(stream.ReadUB(1, "has_mul"));
    const int n = static_cast<int>(stream.ReadUB(4, "bits"));
    if (hasMul) {
        redMul = static_cast<int16_t>(stream.ReadSB(n, "red_mul"));
        greenMul = static_cast<int16_t>(stream.ReadSB(n, "green_mul"));
        blueMul = static_cast<int16_t>(stream.ReadSB(n, "blue_mul"));
        if (alpha) alphaMul = static_cast<int16_t>(stream.ReadSB(n, "alpha_mul"));
    }
    if (hasAdd) {
        redAdd = static_cast<int16_t>(stream.ReadSB(n, "red_add"));
        greenAdd = static_cast<int16_t>(stream.ReadSB(n, "green_add"));
        blueAdd = static_cast<int16_t>(stream.ReadSB(n, "blue_add"));
        if (alpha) alphaAdd = static_cast<int16_t>(stream.ReadSB(n, "alpha_add"));
    }
}

GRADRECORD::GRADRECORD(SWFStream& stream, int version) {
    ratio = stream.ReadUI8("ratio");
    color = ReadColor(stream, version < 3);
}

GRADIENT::GRADIENT(SWFStream& stream, int version, bool isFocal) {
    TraceScopeGuard scope(stream, isFocal ? "FOCAL_GRADIENT" : "GRADIENT");
    focal = isFocal ? 1 : 0;
    stream.AlignToByte();
    spread = static_cast<uint8_t>(stream.ReadUB(2, "spread"));
    interpolation = static_cast<uint8_t>(stream.ReadUB(2, "interpolation"));
    count = static_cast<uint8_t>(stream.ReadUB(4, "count"));
    for (int i = 0; i < count; ++i) records[i] = GRADRECORD(stream, version);
    if (isFocal) focusPoint = stream.ReadFixed8("focus_point");
}

FILLSTYLE::FILLSTYLE(SWFStream& stream, int version) {
    TraceScopeGuard scope(stream, "FILLSTYLE");
    fillType = stream.ReadUI8("fill_type");
    if (fillType == 0x00) {
        color = ReadColor(stream, version < 3);
    } else if (fillType >= 0x40 && fillType <= 0x43) {
        bitmapId = stream.ReadUI16("bitmap_id");
        matrix = MATRIX(stream);
    } else if (fillType >= 0x10 && fillType <= 0x13) {
        matrix = MATRIX(stream);
        gradient = GRADIENT(stream, version, fillType == 0x13);
    }
}

bool IsGradientFill(const FILLSTYLE& style) { return (style.fillType & 0xFC) == 0x10; }
bool IsBitmapFill(const FILLSTYLE& style) { return style.fillType == 0x40; }

namespace {

// A stored element count, cut to what the remaining bytes can hold (every element takes at least
// minBytes), so that a count cannot allocate past the data.
size_t BoundedCount(SWFStream& stream, uint32_t count, int minBytes) {
    const int64_t fits = stream.RemainingOrMax() / minBytes;
    return static_cast<size_t>(std::min<int64_t>(count, fits));
}

// What the stream's budget grants of n styles (each takes a hundred bytes or more in memory,
// however few it took in the file).
size_t BudgetedStyles(SWFStream& stream, size_t n) {
    SWFBudget* budget = stream.GetBudget();
    if (!budget || n == 0) return n;
    return static_cast<size_t>(budget->TakeStyles(n, stream.GetPosition()));
}

}  // namespace

std::vector<FILLSTYLE> FILLSTYLEARRAY(SWFStream& stream, int version) {
    TraceScopeGuard scope(stream, "FILLSTYLEARRAY");
    uint32_t count = stream.ReadUI8("count");
    if (version >= 2 && count == 255) count = stream.ReadUI16("count (long)");
    std::vector<FILLSTYLE> styles;
    const size_t n = BudgetedStyles(stream, BoundedCount(stream, count, 1));
    styles.reserve(n);
    for (size_t i = 0; i < n; ++i) styles.emplace_back(stream, version);
    return styles;
}

LINESTYLE::LINESTYLE(SWFStream& stream, int version) {
    TraceScopeGuard scope(stream, "LINESTYLE");
    width = stream.ReadUI16("width");
    color = ReadColor(stream, version < 3);
}

LINESTYLE2::LINESTYLE2(SWFStream& stream, int version) {
    TraceScopeGuard scope(stream, "LINESTYLE2");
    width = stream.ReadUI16("width");
    if (version == 4) {
        stream.AlignToByte();
        startCap = static_cast<uint8_t>(stream.ReadUB(2, "start_cap"));
        join = static_cast<uint8_t>(stream.ReadUB(2, "join"));
        hasFill = static_cast<uint8_t>(stream.ReadUB(1, "has_fill"));
        noHScale = static_cast<uint8_t>(stream.ReadUB(1, "no_hscale"));
        noVScale = static_cast<uint8_t>(stream.ReadUB(1, "no_vscale"));
        pixelHint = static_cast<uint8_t>(stream.ReadUB(1, "pixel_hint"));
        stream.ReadUB(5);
        noClose = static_cast<uint8_t>(stream.ReadUB(1, "no_close"));
        endCap = static_cast<uint8_t>(stream.ReadUB(2, "end_cap"));
        if (join == 2) miterLimit = stream.ReadUI16("miter_limit");
    }
    if (hasFill) {
        fill = FILLSTYLE(stream, 4);
    } else {
        color = ReadColor(stream, version < 3);
    }
}

std::vector<LINESTYLE2> LINESTYLEARRAY(SWFStream& stream, int version) {
    TraceScopeGuard scope(stream, "LINESTYLEARRAY");
    uint32_t count = stream.ReadUI8("count");
    if (count == 255) count = stream.ReadUI16("count (long)");
    std::vector<LINESTYLE2> styles;
    const size_t n = BudgetedStyles(stream, BoundedCount(stream, count, 2));
    styles.reserve(n);
    for (size_t i = 0; i < n; ++i) styles.emplace_back(stream, version);
    return styles;
}

SHAPE::SHAPE(int version_, int endPosition_) : version(version_), endPosition(endPosition_) {}

SHAPE::SHAPE(SWFStream& stream, int version_, int endPosition_) : version(version_), endPosition(endPosition_) {
    fillBits = static_cast<uint8_t>(stream.ReadUB(4, "fill_bits"));
    lineBits = static_cast<uint8_t>(stream.ReadUB(4, "line_bits"));
}

std::unique_ptr<SHAPE::RECORD> SHAPE::ReadRecord(SWFStream& stream) {
    if (ended || stream.GetPosition() >= endPosition) return nullptr;
    if (SWFBudget* budget = stream.GetBudget(); budget && budget->TakeRecords(1, stream.GetPosition(), "shape record") == 0) {
        ended = true;
        return nullptr;
    }
    TraceScopeGuard scope(stream, "SHAPERECORD");
    if (!stream.ReadUB(1, "edge_flag")) {
        const uint32_t flags = stream.ReadUB(5, "flags");
        if (flags == 0) {
            stream.TraceLabel("type", "END");
            ended = true;
            return std::make_unique<END_RECORD>();
        }
        stream.TraceLabel("type", "STYLE");
        auto record = std::make_unique<STYLE_RECORD>();
        record->newStyles = (flags >> 4) & 1;
        record->changeLine = (flags >> 3) & 1;
        record->changeFill1 = (flags >> 2) & 1;
        record->changeFill0 = (flags >> 1) & 1;
        record->move = flags & 1;
        if (record->move) {
            const int n = static_cast<int>(stream.ReadUB(5, "bits"));
            record->moveX = stream.ReadSB(n, "move_x");
            record->moveY = stream.ReadSB(n, "move_y");
        }
        if (record->changeFill0) record->fillStyle0 = stream.ReadUB(fillBits, "fillstyle0");
        if (record->changeFill1) record->fillStyle1 = stream.ReadUB(fillBits, "fillstyle1");
        if (record->changeLine) record->lineStyle = stream.ReadUB(lineBits, "linestyle");
        if (record->newStyles) {
            stream.AlignToByte();
            record->fillStyles = FILLSTYLEARRAY(stream, version);
            record->lineStyles = LINESTYLEARRAY(stream, version);
            fillBits = static_cast<uint8_t>(stream.ReadUB(4, "fill_bits"));
            lineBits = static_cast<uint8_t>(stream.ReadUB(4, "line_bits"));
        }
        return record;
    }
    if (stream.ReadUB(1, "straight_flag")) {
        stream.TraceLabel("type", "STRAIGHT_EDGE");
        auto record = std::make_unique<STRAIGHT_EDGE_RECORD>();
        const int n = static_cast<int>(stream.ReadUB(4, "bits - 2")) + 2;
        if (stream.ReadUB(1, "general_flag")) {
            record->dx = stream.ReadSB(n, "x");
            record->dy = stream.ReadSB(n, "y");
        } else if (stream.ReadUB(1, "vertical_flag")) {
            record->dy = stream.ReadSB(n, "y");
        } else {
            record->dx = stream.ReadSB(n, "x");
        }
        return record;
    }
    stream.TraceLabel("type", "CURVED_EDGE");
    auto record = std::make_unique<CURVED_EDGE_RECORD>();
    const int n = static_cast<int>(stream.ReadUB(4, "bits - 2")) + 2;
    record->controlDx = stream.ReadSB(n, "cp_x");
    record->controlDy = stream.ReadSB(n, "cp_y");
    record->anchorDx = stream.ReadSB(n, "x");
    record->anchorDy = stream.ReadSB(n, "y");
    return record;
}

SHAPEWITHSTYLE::SHAPEWITHSTYLE(SWFStream& stream, int version_, int endPosition_) : SHAPE(version_, endPosition_) {
    TraceScopeGuard scope(stream, "SHAPEWITHSTYLE");
    fillStyles = FILLSTYLEARRAY(stream, version);
    lineStyles = LINESTYLEARRAY(stream, version);
    fillBits = static_cast<uint8_t>(stream.ReadUB(4, "fill_bits"));
    lineBits = static_cast<uint8_t>(stream.ReadUB(4, "line_bits"));
}

std::vector<std::unique_ptr<SHAPE::RECORD>> ReadAllRecords(SHAPE& shape, SWFStream& stream) {
    std::vector<std::unique_ptr<SHAPE::RECORD>> records;
    while (auto record = shape.ReadRecord(stream)) records.push_back(std::move(record));
    return records;
}

}  // namespace lorimo::xvg::swf
