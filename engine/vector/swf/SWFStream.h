#pragma once
// The SWF primitive reader: little-endian integers, floats, fixed-point values, encoded integers,
// strings, raw data and most-significant-bit-first bit fields, each read under its field name so an
// optional trace sink can follow the parse. Missing data reads as zero bits and bytes.

#include <cstdint>
#include <string>

#include "engine/vector/swf/FixedPoint.h"
#include "engine/vector/swf/Streams.h"

namespace lorimo::xvg::swf {

class ISWFTraceSink {
public:
    virtual ~ISWFTraceSink() = default;
    virtual void TraceAlign() = 0;
    virtual void TraceInt(const char* type, int32_t value, const char* name) = 0;
    virtual void TraceUInt(const char* type, uint32_t value, const char* name) = 0;
    virtual void TraceFloat(const char* type, float value, const char* name) = 0;
    virtual void TraceDouble(const char* type, double value, const char* name) = 0;
    virtual void TraceString(const char* type, const std::string& text, const char* name) = 0;
    virtual void TraceFixed8(const char* type, Fixed8 value, const char* name) = 0;
    virtual void TraceFixed(const char* type, Fixed value, const char* name) = 0;
    virtual void TraceData(const char* type, const void* data, int count, int remaining, const char* name) = 0;
    virtual void TraceScope(const char* name, bool begin) = 0;
    virtual void TraceLabel(const char* key, const char* text) = 0;
    virtual void TraceCount(const char* key, int64_t value) = 0;
};

class SWFBudget;

class SWFStream : public IStreamReader {
public:
    explicit SWFStream(IStreamReader* source, int64_t limit = 0) : view_(source, limit) {}
    // A child reader over the parent's view (so the parent's limit still applies), with its sink
    // and budget.
    explicit SWFStream(SWFStream& parent, int64_t limit = 0)
        : view_(&parent.view_, limit), sink_(parent.sink_), budget_(parent.budget_) {}
    // A child of exactly limit bytes: a limit of 0 gives a reader with nothing in it.
    SWFStream(SWFStream& parent, int64_t limit, SubStream::Exact exact)
        : view_(&parent.view_, limit, exact), sink_(parent.sink_), budget_(parent.budget_) {}
    SWFStream(const SWFStream&) = delete;
    SWFStream& operator=(const SWFStream&) = delete;

    void SetTraceSink(ISWFTraceSink* sink) { sink_ = sink; }
    ISWFTraceSink* GetTraceSink() const { return sink_; }
    // The budget that tags, style arrays and records of this stream count against; none
    // by default. It stays the caller's.
    void SetBudget(SWFBudget* budget) { budget_ = budget; }
    SWFBudget* GetBudget() const { return budget_; }

    int GetPosition() override { return view_.GetPosition(); }
    int Read(void* buffer, int count) override { return ReadData(buffer, count, nullptr); }
    int64_t Remaining() override { return view_.Remaining(); }
    // Remaining() where unknown counts as unlimited; for checking stored counts.
    int64_t RemainingOrMax();

    uint8_t ReadUI8(const char* name);
    uint16_t ReadUI16(const char* name);
    uint32_t ReadUI32(const char* name);
    int16_t ReadSI16(const char* name);
    int32_t ReadSI32(const char* name);
    float ReadFloat(const char* name);
    float ReadDouble(const char* name);
    Fixed ReadFixed(const char* name);
    Fixed8 ReadFixed8(const char* name);
    float ReadFloat16(const char* name);
    uint32_t ReadEncodedU32(const char* name);
    std::string ReadString(const char* name);
    // Stops after max characters and also consumes the byte after them.
    std::string ReadString(const char* name, int max);
    int ReadData(void* buffer, int count, const char* name);

    // Unnamed forms: they read the same and report nothing.
    uint8_t ReadUI8();
    uint16_t ReadUI16();
    uint32_t ReadUI32();
    int16_t ReadSI16();

    // Bit fields, most significant bit first. A field wider than 32 bits is consumed whole and
    // keeps its low 32 bits.
    uint32_t ReadUB(int bits, const char* name);
    int32_t ReadSB(int bits, const char* name);
    Fixed ReadFB(int bits, const char* name);
    bool ReadFlag(const char* name) { return ReadUB(1, name) != 0; }
    uint32_t ReadUB(int bits);
    int32_t ReadSB(int bits);

    void AlignToByte();
    void AlignToByteSilently() { bitsLeft_ = 0; bitValue_ = 0; }

    void TraceLabel(const char* key, const char* text) {
        if (sink_) sink_->TraceLabel(key, text);
    }
    void TraceCount(const char* key, int64_t value) {
        if (sink_) sink_->TraceCount(key, value);
    }
    void TraceScope(const char* name, bool begin) {
        if (sink_) sink_->TraceScope(name, begin);
    }

private:
    // Byte-aligned read of count (at most 8) bytes; missing bytes are zero.
    uint64_t ReadLittle(int count);
    uint32_t ReadBits(int bits);

    SubStream view_;
    ISWFTraceSink* sink_ = nullptr;
    SWFBudget* budget_ = nullptr;
    int32_t bitsLeft_ = 0;
    int32_t bitValue_ = 0;
};

class TraceScopeGuard {
public:
    TraceScopeGuard(SWFStream& stream, const char* name) : stream_(stream), name_(name) {
        stream_.TraceScope(name_, true);
    }
    ~TraceScopeGuard() { stream_.TraceScope(name_, false); }
    TraceScopeGuard(const TraceScopeGuard&) = delete;
    TraceScopeGuard& operator=(const TraceScopeGuard&) = delete;

private:
    SWFStream& stream_;
    const char* name_;
};

}  // namespace lorimo::xvg::swf
