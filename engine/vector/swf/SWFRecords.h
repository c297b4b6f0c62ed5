#pragma once
// SWF geometry and style records: rectangles, matrices, colours, colour transforms, gradients,
// fill and line styles, and shapes whose records are pulled one at a time. Each reading
// constructor follows the SWF file format; "version" is the shape version (1 to 4 for DEFINESHAPE
// to DEFINESHAPE4). Readers do not validate: missing data reads as zero.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vector/swf/FixedPoint.h"
#include "engine/vector/swf/SWFStream.h"

namespace lorimo::xvg::swf {

struct RECT {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    RECT() = default;
    explicit RECT(SWFStream& stream);
};

struct MATRIX {
    Fixed scaleX = Fixed::One();
    Fixed scaleY = Fixed::One();
    Fixed rotateSkew0;
    Fixed rotateSkew1;
    int32_t translateX = 0;
    int32_t translateY = 0;
    MATRIX() = default;
    explicit MATRIX(SWFStream& stream);
};

struct RGBA;

struct RGB {
    uint8_t r = 0, g = 0, b = 0;
    RGB() = default;
    explicit RGB(SWFStream& stream);
    uint32_t ToRGBA32() const { return (uint32_t{r} << 24) | (uint32_t{g} << 16) | (uint32_t{b} << 8) | 0xFF; }
    operator RGBA() const;
};

struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    RGBA() = default;
    RGBA(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    explicit RGBA(SWFStream& stream);
    uint32_t ToRGBA32() const { return (uint32_t{r} << 24) | (uint32_t{g} << 16) | (uint32_t{b} << 8) | a; }
    bool operator==(const RGBA&) const = default;
};

inline RGB::operator RGBA() const { return RGBA(r, g, b, 255); }

struct ARGB {
    uint8_t a = 0, r = 0, g = 0, b = 0;
    ARGB() = default;
    explicit ARGB(SWFStream& stream);
    uint32_t ToRGBA32() const { return (uint32_t{r} << 24) | (uint32_t{g} << 16) | (uint32_t{b} << 8) | a; }
};

// A colour read as RGB (alpha 255) when rgbOnly, else as RGBA.
RGBA ReadColor(SWFStream& stream, bool rgbOnly);

class CXFORM {
public:
    int16_t redMul = 0, greenMul = 0, blueMul = 0, alphaMul = 0;
    int16_t redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;
    uint8_t hasMul = 0, hasAdd = 0, withAlpha = 0;

    CXFORM() = default;
    CXFORM(SWFStream& stream, bool withAlpha);
    virtual ~CXFORM() = default;
    CXFORM(const CXFORM&) = default;
    CXFORM& operator=(const CXFORM&) = default;
};

class CXFORMALPHA : public CXFORM {
public:
    explicit CXFORMALPHA(SWFStream& stream) : CXFORM(stream, true) {}
};

struct GRADRECORD {
    uint8_t ratio = 0;
    RGBA color;
    GRADRECORD() = default;
    GRADRECORD(SWFStream& stream, int version);
};

struct GRADIENT {
    static constexpr int kMaxRecords = 15;
    GRADRECORD records[kMaxRecords];
    uint8_t spread = 0, interpolation = 0, count = 0, focal = 0;
    Fixed8 focusPoint;
    GRADIENT() = default;
    GRADIENT(SWFStream& stream, int version, bool focal);
};

struct FILLSTYLE {
    uint8_t fillType = 0;
    RGBA color;
    MATRIX matrix;
    GRADIENT gradient;
    uint16_t bitmapId = 0;
    FILLSTYLE() = default;
    FILLSTYLE(SWFStream& stream, int version);
};

bool IsGradientFill(const FILLSTYLE& style);
bool IsBitmapFill(const FILLSTYLE& style);

std::vector<FILLSTYLE> FILLSTYLEARRAY(SWFStream& stream, int version);

class LINESTYLE {
public:
    uint16_t width = 0;
    RGBA color;
    LINESTYLE() = default;
    LINESTYLE(SWFStream& stream, int version);
    virtual ~LINESTYLE() = default;
    LINESTYLE(const LINESTYLE&) = default;
    LINESTYLE& operator=(const LINESTYLE&) = default;
};

class LINESTYLE2 : public LINESTYLE {
public:
    uint8_t startCap = 0, endCap = 0, join = 0, hasFill = 0, noHScale = 0, noVScale = 0, pixelHint = 0,
            noClose = 0;
    uint16_t miterLimit = 0;
    FILLSTYLE fill;
    LINESTYLE2() = default;
    LINESTYLE2(SWFStream& stream, int version);
};

std::vector<LINESTYLE2> LINESTYLEARRAY(SWFStream& stream, int version);

class SHAPE {
public:
    enum RecordKind : uint8_t { kStraightEdge = 1, kCurvedEdge = 2, kStyle = 3, kEnd = 4 };

    class RECORD {
    public:
        explicit RECORD(uint8_t kind_) : kind(kind_) {}
        virtual ~RECORD() = default;
        uint8_t kind;
    };
    class STRAIGHT_EDGE_RECORD : public RECORD {
    public:
        STRAIGHT_EDGE_RECORD() : RECORD(kStraightEdge) {}
        int32_t dx = 0, dy = 0;
    };
    class CURVED_EDGE_RECORD : public RECORD {
    public:
        CURVED_EDGE_RECORD() : RECORD(kCurvedEdge) {}
        int32_t controlDx = 0, controlDy = 0, anchorDx = 0, anchorDy = 0;
    };
    class STYLE_RECORD : public RECORD {
    public:
        STYLE_RECORD() : RECORD(kStyle) {}
        uint8_t newStyles = 0, changeFill0 = 0, changeFill1 = 0, changeLine = 0, move = 0;
        uint32_t fillStyle0 = 0, fillStyle1 = 0, lineStyle = 0;
        int32_t moveX = 0, moveY = 0;
        std::vector<FILLSTYLE> fillStyles;
        std::vector<LINESTYLE2> lineStyles;
    };
    class END_RECORD : public RECORD {
    public:
        END_RECORD() : RECORD(kEnd) {}
    };

    // Reads nothing.
    SHAPE(int version, int endPosition);
    // Reads the fill and line index bit counts first (the form of font glyphs).
    SHAPE(SWFStream& stream, int version, int endPosition);
    virtual ~SHAPE() = default;
    SHAPE(const SHAPE&) = default;
    SHAPE& operator=(const SHAPE&) = default;

    // The following record, or null once the shape has ended or the stream reached the end position.
    virtual std::unique_ptr<RECORD> ReadRecord(SWFStream& stream);

    int32_t version;
    uint8_t fillBits = 0, lineBits = 0;
    int32_t endPosition;
    bool ended = false;
};

class SHAPEWITHSTYLE : public SHAPE {
public:
    SHAPEWITHSTYLE() : SHAPE(1, 0) {}
    SHAPEWITHSTYLE(SWFStream& stream, int version, int endPosition);

    std::vector<FILLSTYLE> fillStyles;
    std::vector<LINESTYLE2> lineStyles;
};

std::vector<std::unique_ptr<SHAPE::RECORD>> ReadAllRecords(SHAPE& shape, SWFStream& stream);

}  // namespace lorimo::xvg::swf
