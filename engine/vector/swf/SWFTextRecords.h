#pragma once
// SWF text records with their glyph entries, kerning records, action records (only GetURL keeps
// its payload), button records and condition actions, and the eight bitmap filters.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/vector/swf/SWFRecords.h"

namespace lorimo::xvg::swf {

struct GLYPHENTRY {
    uint32_t index = 0;
    int32_t advance = 0;
    GLYPHENTRY() = default;
    GLYPHENTRY(SWFStream& stream, int glyphBits, int advanceBits);
};

struct TEXTRECORD {
    std::vector<GLYPHENTRY> glyphs;
    RGBA color;
    int16_t xOffset = 0, yOffset = 0;
    uint16_t font = 0;
    uint16_t height = 0;
    uint8_t flags = 0;
    TEXTRECORD() = default;
    // textVersion: 1 for DEFINETEXT, 2 for DEFINETEXT2.
    TEXTRECORD(SWFStream& stream, int textVersion, int glyphBits, int advanceBits);
};

struct KERNINGRECORD {
    uint16_t code1 = 0, code2 = 0;
    uint16_t adjustment = 0;  // signed in the format; kept as stored
    KERNINGRECORD() = default;
    KERNINGRECORD(SWFStream& stream, bool wideCodes);
};

class ACTIONRECORD {
public:
    explicit ACTIONRECORD(uint8_t code_) : code(code_) {}
    virtual ~ACTIONRECORD() = default;
    virtual std::unique_ptr<ACTIONRECORD> Clone() const { return std::make_unique<ACTIONRECORD>(*this); }
    // Reads the payload of length bytes; a plain record skips it.
    virtual void Read(SWFStream& stream, int length);
    uint8_t code;
};

class GETURL_ACTIONRECORD : public ACTIONRECORD {
public:
    GETURL_ACTIONRECORD() : ACTIONRECORD(3) {}
    std::unique_ptr<ACTIONRECORD> Clone() const override { return std::make_unique<GETURL_ACTIONRECORD>(*this); }
    void Read(SWFStream& stream, int length) override;
    std::string url;
    std::string target;
};

std::unique_ptr<ACTIONRECORD> ReadActionRecord(SWFStream& stream);

struct BUTTONCONDACTION {
    uint16_t condActionSize = 0;
    uint16_t flags = 0;
    std::vector<std::unique_ptr<ACTIONRECORD>> actions;
    BUTTONCONDACTION() = default;
    explicit BUTTONCONDACTION(SWFStream& stream);
};

struct BUTTONRECORD {
    enum Flags : uint8_t { kUp = 0x01, kOver = 0x02, kDown = 0x04, kHitTest = 0x08, kHasFilterList = 0x10,
                           kHasBlendMode = 0x20 };
    uint8_t flags = 0;
    uint16_t characterId = 0;
    uint16_t depth = 0;
    MATRIX matrix;
    uint8_t hasCxform = 0;
    CXFORM cxform;
    uint8_t blendMode = 0;
    BUTTONRECORD() = default;
    // buttonVersion: 1 for DEFINEBUTTON, 2 for DEFINEBUTTON2.
    BUTTONRECORD(SWFStream& stream, int buttonVersion);
};

class FILTER {
public:
    explicit FILTER(uint8_t id) : filterId(id) {}
    virtual ~FILTER() = 0;
    uint8_t filterId;
};

class DROPSHADOWFILTER : public FILTER {
public:
    DROPSHADOWFILTER() : FILTER(0) {}
    RGBA color;
    Fixed blurX, blurY, angle, distance;
    Fixed8 strength;
    uint8_t innerShadow = 0, knockout = 0, composite = 0, passes = 0;
};

class BLURFILTER : public FILTER {
public:
    BLURFILTER() : FILTER(1) {}
    Fixed blurX, blurY;
    uint8_t passes = 0;
};

class GLOWFILTER : public FILTER {
public:
    GLOWFILTER() : FILTER(2) {}
    RGBA color;
    Fixed blurX, blurY;
    Fixed8 strength;
    uint8_t innerGlow = 0, knockout = 0, composite = 0, passes = 0;
};

class BEVELFILTER : public FILTER {
public:
    BEVELFILTER() : FILTER(3) {}
    RGBA shadowColor, highlightColor;
    Fixed blurX, blurY, angle, distance;
    Fixed8 strength;
    uint8_t innerShadow = 0, knockout = 0, composite = 0, onTop = 0, passes = 0;
};

class GRADIENTGLOWFILTER : public FILTER {
public:
    GRADIENTGLOWFILTER() : FILTER(4) {}
    uint8_t count = 0;
    std::vector<RGBA> colors;
    std::vector<uint8_t> ratios;
    Fixed blurX, blurY, angle, distance;
    Fixed8 strength;
    uint8_t innerShadow = 0, knockout = 0, composite = 0, onTop = 0, passes = 0;

protected:
    explicit GRADIENTGLOWFILTER(uint8_t id) : FILTER(id) {}
};

class CONVOLUTIONFILTER : public FILTER {
public:
    CONVOLUTIONFILTER() : FILTER(5) {}
    uint8_t matrixX = 0, matrixY = 0;
    float divisor = 0, bias = 0;
    std::vector<float> matrix;
    RGBA defaultColor;
    uint8_t clamp = 0, preserveAlpha = 0;
};

class COLORMATRIXFILTER : public FILTER {
public:
    COLORMATRIXFILTER() : FILTER(6) {}
    float matrix[20] = {};
};

class GRADIENTBEVELFILTER : public GRADIENTGLOWFILTER {
public:
    GRADIENTBEVELFILTER() : GRADIENTGLOWFILTER(7) {}
};

// An owned filter, or null for an id above 7 (no body is read then).
std::unique_ptr<FILTER> ReadFilter(SWFStream& stream);
std::vector<std::unique_ptr<FILTER>> FILTERLIST(SWFStream& stream);

}  // namespace lorimo::xvg::swf
