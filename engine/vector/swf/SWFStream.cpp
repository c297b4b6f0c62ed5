#include "engine/vector/swf/SWFStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace lorimo::xvg::swf {

namespace {

// "UB5", "SB12", "FB18": the trace type of a bit field.
struct BitType {
    char text[8];
    BitType(char kind, int bits) {
        if (bits < 0) bits = 0;
        std::snprintf(text, sizeof text, "%cB%d", kind, bits % 100);
    }
};

int32_t SignExtend(uint32_t value, int bits) {
    if (bits <= 0) return 0;
    if (bits >= 32) return static_cast<int32_t>(value);
    const uint32_t sign = uint32_t{1} << (bits - 1);
    const uint32_t mask = (uint32_t{1} << bits) - 1;
    value &= mask;
    return static_cast<int32_t>((value ^ sign) - sign);
}

}  // namespace

int64_t SWFStream::RemainingOrMax() {
    const int64_t remaining = view_.Remaining();
    return remaining < 0 ? std::numeric_limits<int64_t>::max() : remaining;
}

uint64_t SWFStream::ReadLittle(int count) {
    bitsLeft_ = 0;
    bitValue_ = 0;
    uint8_t bytes[8] = {};
    view_.Read(bytes, count);
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

uint8_t SWFStream::ReadUI8() { return static_cast<uint8_t>(ReadLittle(1)); }
uint16_t SWFStream::ReadUI16() { return static_cast<uint16_t>(ReadLittle(2)); }
uint32_t SWFStream::ReadUI32() { return static_cast<uint32_t>(ReadLittle(4)); }
int16_t SWFStream::ReadSI16() { return static_cast<int16_t>(ReadLittle(2)); }

uint8_t SWFStream::ReadUI8(const char* name) {
    const uint8_t v = ReadUI8();
    if (sink_) sink_->TraceInt("UI8", v, name);
    return v;
}

uint16_t SWFStream::ReadUI16(const char* name) {
    const uint16_t v = ReadUI16();
    if (sink_) sink_->TraceInt("UI16", v, name);
    return v;
}

uint32_t SWFStream::ReadUI32(const char* name) {
    const uint32_t v = ReadUI32();
    if (sink_) sink_->TraceUInt("UI32", v, name);
    return v;
}

int16_t SWFStream::ReadSI16(const char* name) {
    const int16_t v = ReadSI16();
    if (sink_) sink_->TraceInt("SI16", v, name);
    return v;
}

int32_t SWFStream::ReadSI32(const char* name) {
    const auto v = static_cast<int32_t>(static_cast<uint32_t>(ReadLittle(4)));
    if (sink_) sink_->TraceInt("SI32", v, name);
    return v;
}

float SWFStream::ReadFloat(const char* name) {
    const auto bits = static_cast<uint32_t>(ReadLittle(4));
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (sink_) sink_->TraceFloat("FLOAT", v, name);
    return v;
}

float SWFStream::ReadDouble(const char* name) {
    const uint64_t bits = ReadLittle(8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (sink_) sink_->TraceDouble("DOUBLE", v, name);
    return static_cast<float>(v);
}

Fixed SWFStream::ReadFixed(const char* name) {
    const Fixed v = Fixed::FromRaw(static_cast<int32_t>(static_cast<uint32_t>(ReadLittle(4))));
    if (sink_) sink_->TraceFixed("FIXED", v, name);
    return v;
}

Fixed8 SWFStream::ReadFixed8(const char* name) {
    const Fixed8 v = Fixed8::FromRaw(static_cast<int16_t>(ReadLittle(2)));
    if (sink_) sink_->TraceFixed8("FIXED8", v, name);
    return v;
}

float SWFStream::ReadFloat16(const char* name) {
    const auto h = static_cast<uint16_t>(ReadLittle(2));
    if (sink_) sink_->TraceInt("FLOAT16", h, name);
    const bool negative = (h & 0x8000) != 0;
    const int e = (h >> 10) & 31;
    const int m = h & 0x3FF;
    if (e == 31) {
        if (m != 0) return std::numeric_limits<float>::quiet_NaN();
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    const double value = (m / 1024.0 + (e != 0 ? 1 : 0)) * std::ldexp(1.0, e != 0 ? e - 15 : -14);
    return static_cast<float>(negative ? -value : value);
}

uint32_t SWFStream::ReadEncodedU32(const char* name) {
    bitsLeft_ = 0;
    bitValue_ = 0;
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = 0;
        view_.Read(&b, 1);
        value |= (i < 4 ? uint32_t{b & 0x7Fu} : uint32_t{b}) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    if (sink_) sink_->TraceUInt("VU32", value, name);
    return value;
}

std::string SWFStream::ReadString(const char* name) {
    bitsLeft_ = 0;
    bitValue_ = 0;
    std::string text;
    for (;;) {
        uint8_t c = 0;
        view_.Read(&c, 1);
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    if (sink_) sink_->TraceString("STRING", text, name);
    return text;
}

std::string SWFStream::ReadString(const char* name, int max) {
    bitsLeft_ = 0;
    bitValue_ = 0;
    std::string text;
    bool ended = false;
    for (int i = 0; i < max; ++i) {
        uint8_t c = 0;
        view_.Read(&c, 1);
        if (c == 0) {
            ended = true;
            break;
        }
        text.push_back(static_cast<char>(c));
    }
    if (!ended) view_.Read(nullptr, 1);
    if (sink_) sink_->TraceString("STRING", text, name);
    return text;
}

int SWFStream::ReadData(void* buffer, int count, const char* name) {
    bitsLeft_ = 0;
    bitValue_ = 0;
    if (!sink_) return view_.Read(buffer, count);
    if (buffer) {
        const int got = view_.Read(buffer, count);
        sink_->TraceData("DATA", buffer, count, 0, name);
        return got;
    }
    uint8_t piece[1024];
    int total = 0;
    for (int covered = 0; covered < count; covered += 1024) {
        const int got = view_.Read(piece, std::min(1024, count - covered));
        total += got;
        sink_->TraceData("DATA", piece, got, count - total, name);
    }
    if (total != count) sink_->TraceData("DATA", piece, 0, 0, name);
    return total;
}

uint32_t SWFStream::ReadBits(int n) {
    uint64_t result = 0;
    while (n > 0) {
        if (bitsLeft_ == 0) {
            uint8_t b = 0;
            view_.Read(&b, 1);
            bitValue_ = b;
            bitsLeft_ = 8;
        }
        const int take = n < bitsLeft_ ? n : bitsLeft_;
        const uint32_t chunk = (static_cast<uint32_t>(bitValue_) >> (bitsLeft_ - take)) & ((1u << take) - 1);
        result = (result << take) | chunk;
        bitsLeft_ -= take;
        bitValue_ &= (1 << bitsLeft_) - 1;
        n -= take;
    }
    return static_cast<uint32_t>(result);
}

uint32_t SWFStream::ReadUB(int bits) { return ReadBits(bits); }
int32_t SWFStream::ReadSB(int bits) { return SignExtend(ReadBits(bits), bits); }

uint32_t SWFStream::ReadUB(int bits, const char* name) {
    const uint32_t v = ReadBits(bits);
    if (sink_) sink_->TraceUInt(BitType('U', bits).text, v, name);
    return v;
}

int32_t SWFStream::ReadSB(int bits, const char* name) {
    const int32_t v = SignExtend(ReadBits(bits), bits);
    if (sink_) sink_->TraceInt(BitType('S', bits).text, v, name);
    return v;
}

Fixed SWFStream::ReadFB(int bits, const char* name) {
    const Fixed v = Fixed::FromRaw(SignExtend(ReadBits(bits), bits));
    if (sink_) sink_->TraceFixed(BitType('F', bits).text, v, name);
    return v;
}

void SWFStream::AlignToByte() {
    AlignToByteSilently();
    if (sink_) sink_->TraceAlign();
}

}  // namespace lorimo::xvg::swf
