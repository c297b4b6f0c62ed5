#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/vector/swf/SWFStream.h"

namespace lorimo::xvg::swf {
namespace {

using Bytes = std::vector<uint8_t>;

struct Reader {
    Bytes bytes;
    InputMemoryStream memory;
    SWFStream stream;
    explicit Reader(Bytes b) : bytes(std::move(b)), memory(bytes.data(), bytes.size()), stream(&memory) {}
};

// Records every trace call as one line.
class RecordingSink final : public ISWFTraceSink {
public:
    std::vector<std::string> lines;
    void TraceAlign() override { lines.push_back("align"); }
    void TraceInt(const char* type, int32_t v, const char* name) override { Add(type, std::to_string(v), name); }
    void TraceUInt(const char* type, uint32_t v, const char* name) override { Add(type, std::to_string(v), name); }
    void TraceFloat(const char* type, float v, const char* name) override { Add(type, std::to_string(v), name); }
    void TraceDouble(const char* type, double v, const char* name) override { Add(type, std::to_string(v), name); }
    void TraceString(const char* type, const std::string& t, const char* name) override { Add(type, t, name); }
    void TraceFixed8(const char* type, Fixed8 v, const char* name) override { Add(type, std::to_string(v.raw), name); }
    void TraceFixed(const char* type, Fixed v, const char* name) override { Add(type, std::to_string(v.raw), name); }
    void TraceData(const char* type, const void*, int count, int remaining, const char* name) override {
        Add(type, std::to_string(count) + "/" + std::to_string(remaining), name);
    }
    void TraceScope(const char* name, bool begin) override { lines.push_back(std::string(begin ? "{" : "}") + name); }
    void TraceLabel(const char* key, const char* text) override { lines.push_back(std::string(key) + "=" + text); }
    void TraceCount(const char* key, int64_t value) override { lines.push_back(std::string(key) + "#" + std::to_string(value)); }

private:
    void Add(const char* type, const std::string& value, const char* name) {
        lines.push_back(std::string(type) + " " + (name ? name : "-") + " " + value);
    }
};

TEST(SWFStream, BitFieldsFromTheByteExamples) {
    Reader r({0xB5, 0x40, 0xFF});
    EXPECT_EQ(r.stream.ReadUB(3, "a"), 5u);
    EXPECT_EQ(r.stream.ReadSB(5, "b"), -11);
    EXPECT_EQ(r.stream.ReadUB(8, "c"), 0x40u);
    EXPECT_EQ(r.stream.ReadUB(0, "none"), 0u);
    EXPECT_EQ(r.stream.ReadSB(0, "none"), 0);
    EXPECT_EQ(r.stream.ReadSB(1, "sign"), -1);

    // A byte-aligned read drops the rest of a partly read byte.
    Reader aligned({0xE0, 0x42});
    EXPECT_EQ(aligned.stream.ReadUB(3, nullptr), 7u);
    EXPECT_EQ(aligned.stream.ReadUI8(nullptr), 0x42);

    // FB18 of 0x10000 is 1.0; in 17 bits the same pattern is -1.0. Fields span bytes.
    Reader fb({0x40, 0x00, 0x00, 0x80, 0x00, 0x00});
    EXPECT_EQ(fb.stream.ReadFB(18, nullptr).raw, 65536);
    fb.stream.AlignToByte();
    EXPECT_EQ(fb.stream.ReadFB(17, nullptr).raw, -65536);

    // Fields wider than 32 bits are consumed whole and keep their low 32 bits.
    Reader wide({0xFF, 0x00, 0x00, 0x00, 0x01, 0x80});
    EXPECT_EQ(wide.stream.ReadUB(40, nullptr), 1u);
    EXPECT_EQ(wide.stream.ReadUB(1, nullptr), 1u);
}

TEST(SWFStream, ByteAlignedValues) {
    Reader r({0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x80, 0x01, 0xFF, 0xFF, 0xFF,
              0xFF, 0x0F, 0x00, 0x00, 0x01, 0x00, 0x80, 0xFF});
    EXPECT_EQ(r.stream.ReadUI16("a"), 0x1234);
    EXPECT_EQ(r.stream.ReadSI16("b"), -2);
    EXPECT_EQ(r.stream.ReadUI32("c"), 0x12345678u);
    EXPECT_EQ(r.stream.ReadFloat("d"), 1.0f);
    EXPECT_EQ(r.stream.ReadEncodedU32("e"), 128u);
    EXPECT_EQ(r.stream.ReadEncodedU32("f"), 0xFFFFFFFFu);
    EXPECT_EQ(r.stream.ReadFixed("g").raw, 0x00010000);
    EXPECT_EQ(r.stream.ReadFixed8("h").raw, static_cast<int16_t>(0xFF80));
    // One byte left: a UI16 reads it and zero.
    Reader tail({0x07});
    EXPECT_EQ(tail.stream.ReadUI16("x"), 7);
    EXPECT_EQ(tail.stream.ReadUI32("y"), 0u);
}

TEST(SWFStream, HalfFloatsAndDoubles) {
    const std::pair<uint16_t, float> cases[] = {
        {0x3C00, 1.0f}, {0xC000, -2.0f}, {0x0001, std::ldexp(1.0f, -24)}, {0x7C00, INFINITY}, {0xFC00, -INFINITY}};
    for (const auto& [bits, value] : cases) {
        Reader r({static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)});
        EXPECT_EQ(r.stream.ReadFloat16(nullptr), value) << std::hex << bits;
    }
    Reader nan({0x00, 0x7E});
    EXPECT_TRUE(std::isnan(nan.stream.ReadFloat16(nullptr)));
    Reader d({0, 0, 0, 0, 0, 0, 0x04, 0x40});  // 2.5
    EXPECT_EQ(d.stream.ReadDouble(nullptr), 2.5f);
}

TEST(SWFStream, StringsAndLimits) {
    Reader r({'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'});
    EXPECT_EQ(r.stream.ReadString("s"), "ab");
    EXPECT_EQ(r.stream.ReadString("m", 2), "cd");
    EXPECT_EQ(r.stream.GetPosition(), 6) << "the byte after max characters is consumed";
    EXPECT_EQ(r.stream.ReadString("t"), "fg") << "the end of data ends the string";

    Reader parent(Bytes(30, 1));
    SWFStream child(parent.stream, 10);
    Bytes buffer(20);
    EXPECT_EQ(child.ReadData(buffer.data(), 20, nullptr), 10);
    EXPECT_EQ(child.GetPosition(), 10) << "positions are the parent's";
    SWFStream grandchild(child, 5);
    EXPECT_EQ(grandchild.Read(buffer.data(), 5), 0) << "the parent's limit still applies";
}

TEST(SWFStream, TracesEveryNamedField) {
    Reader r({0xB5, 0x40, 0x41, 0});
    RecordingSink sink;
    r.stream.SetTraceSink(&sink);
    {
        TraceScopeGuard scope(r.stream, "REC");
        r.stream.ReadUB(3, "kind");
        r.stream.ReadSB(5, "delta");
        r.stream.AlignToByte();
        r.stream.ReadUI8();  // unnamed forms report nothing
        r.stream.ReadString("name");
    }
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"{REC", "UB3 kind 5", "SB5 delta -11", "align", "STRING name A",
                                                    "}REC"}));

    // Skipping with a sink reports 1024-byte pieces and what remains.
    Reader big(Bytes(3000, 0));
    RecordingSink skips;
    big.stream.SetTraceSink(&skips);
    EXPECT_EQ(big.stream.ReadData(nullptr, 2500, "blob"), 2500);
    EXPECT_EQ(skips.lines, (std::vector<std::string>{"DATA blob 1024/1476", "DATA blob 1024/452", "DATA blob 452/0"}));
}

}  // namespace
}  // namespace lorimo::xvg::swf
