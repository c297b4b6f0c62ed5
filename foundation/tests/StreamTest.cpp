#include "foundation/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/StreamValues.h"
#include "foundation/testing/LogCapture.h"

using namespace lorimo;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Written(const std::function<int32_t(Stream&)>& write, int32_t* count = nullptr) {
    Bytes out;
    VectorStreamWrapper s(out);
    int32_t n = write(s);
    if (count) *count = n;
    return out;
}

}  // namespace

TEST(Stream, TypedEncodingsAreByteExact) {
    struct Case {
        const char* name;
        std::function<int32_t(Stream&)> write;
        Bytes bytes;
    };
    const Case cases[] = {
        {"Int32LE", [](Stream& s) { return s.WriteInt32LE(0x01020304); }, {4, 3, 2, 1}},
        {"Int32BE", [](Stream& s) { return s.WriteInt32BE(0x01020304); }, {1, 2, 3, 4}},
        {"UInt16LE", [](Stream& s) { return s.WriteUInt16LE(0xA1B2); }, {0xB2, 0xA1}},
        {"Int16BE", [](Stream& s) { return s.WriteInt16BE(-2); }, {0xFF, 0xFE}},
        {"Int64LE", [](Stream& s) { return s.WriteInt64LE(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"UInt64BE", [](Stream& s) { return s.WriteUInt64BE(0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Float", [](Stream& s) { return s.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"FloatBE", [](Stream& s) { return s.WriteFloatBE(-2.5f); }, {0xC0, 0x20, 0x00, 0x00}},
        {"Double", [](Stream& s) { return s.WriteDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"DoubleBE", [](Stream& s) { return s.WriteDoubleBE(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"Int8", [](Stream& s) { return s.WriteInt8(-1); }, {0xFF}},
        {"Bool", [](Stream& s) { return s.WriteBool(true); }, {0x01}},
        {"Int", [](Stream& s) { return s.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"UInt", [](Stream& s) { return s.WriteUInt(7); }, {7, 0, 0, 0}},
        {"String", [](Stream& s) { return s.WriteString("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"EmptyString", [](Stream& s) { return s.WriteString(""); }, {0, 0, 0, 0}},
        {"CString", [](Stream& s) { return s.WriteCString("hi"); }, {2, 0, 0, 0, 'h', 'i'}},
        {"Path",
         [](Stream& s) { return WritePath(s, Path(PathLocation::DOCUMENTS, "a/b")); },
         {4, 0, 0, 0, 3, 0, 0, 0, 'a', '/', 'b'}},
        {"PathList",
         [](Stream& s) { return WritePathList(s, {Path(PathLocation::NONE, "x")}); },
         {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'x'}},
        {"Color, alpha first",
         [](Stream& s) { return WriteColor(s, Color(1.0f, 0.5f, 0.25f, 0.75f)); },
         {0, 0, 0x40, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E}},
        {"CxformIdentity", [](Stream& s) { return WriteCxform(s, Cxform()); }, {1}},
        {"Cxform",
         [](Stream& s) { return WriteCxform(s, Cxform(glm::vec4(1, 1, 1, 0.5f), glm::vec4(0, 0, 1, 0))); },
         {0, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0,    0x80, 0x3F, 0, 0, 0, 0x3F,
          0, 0, 0, 0,    0,    0, 0, 0,    0,    0, 0x80, 0x3F, 0,    0, 0, 0}},
        {"Quat",
         [](Stream& s) { return WriteQuat(s, glm::quat(1.0f, 0.0f, 0.0f, 2.0f)); },
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
        {"Box2f",
         [](Stream& s) { return WriteBox2f(s, Box2f(1.0f, 0.0f, 0.0f, 2.0f)); },
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
    };
    for (const Case& c : cases) {
        int32_t count = 0;
        EXPECT_EQ(Written(c.write, &count), c.bytes) << c.name;
        // A write returns the count of its last typed write.
        EXPECT_GT(count, 0) << c.name;
    }
    int32_t count = 0;
    Written([](Stream& s) { return s.WriteString("abc"); }, &count);
    EXPECT_EQ(count, 7);
}

TEST(Stream, TypedReads) {
    Bytes data{0x12, 0x34, 0x7F, 0x00, 0x00, 0x80, 0x3F, 0xAB};
    MemoryStream s(data.data(), static_cast<int64_t>(data.size()));
    uint16_t u16 = 0;
    EXPECT_EQ(s.ReadUInt16BE(u16), 2);
    EXPECT_EQ(u16, 0x1234);
    bool b = false;
    EXPECT_EQ(s.ReadBool(b), 1);
    EXPECT_TRUE(b);
    float f = 0;
    EXPECT_EQ(s.ReadFloat(f), 4);
    EXPECT_EQ(f, 1.0f);
    // A short read reports its count and leaves the destination as it was.
    int32_t i = 42;
    EXPECT_EQ(s.ReadInt(i), 1);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(s.ReadInt(i), 0);

    Bytes wide{8, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6, 7, 8};
    MemoryStream w(wide.data(), static_cast<int64_t>(wide.size()));
    int64_t le = 0;
    uint64_t be = 0;
    EXPECT_EQ(w.ReadInt64LE(le), 8);
    EXPECT_EQ(w.ReadUInt64BE(be), 8);
    EXPECT_EQ(le, 0x0102030405060708);
    EXPECT_EQ(be, 0x0102030405060708u);
}

TEST(Stream, StoredStringLengthsAreChecked) {
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t count;
        std::string result;
    };
    const Case cases[] = {
        {"whole", {3, 0, 0, 0, 'a', 'b', 'c', 'z'}, 7, "abc"},
        {"empty", {0, 0, 0, 0}, 4, ""},
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 4, "unchanged"},
        {"longer than the data", {5, 0, 0, 0, 'a', 'b'}, 4, "unchanged"},
        {"huge", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 4, "unchanged"},
        {"count cut short", {5, 0}, 2, "unchanged"},
    };
    for (const Case& c : cases) {
        MemoryStream s(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        std::string text = "unchanged";
        EXPECT_EQ(s.ReadString(text), c.count) << c.name;
        EXPECT_EQ(text, c.result) << c.name;
    }
}

TEST(Stream, PathsAndPathLists) {
    Bytes data;
    VectorStreamWrapper out(data);
    const std::vector<Path> paths{Path(PathLocation::CACHE, "a/b.png"), Path(PathLocation::NONE, "/abs"),
                                  Path(PathLocation::DEFAULT, "")};
    WritePathList(out, paths);
    out.Rewind();
    EXPECT_EQ(ReadPathList(out), paths);

    // Texts read are normalised; an unreadable location stays DEFAULT.
    Bytes raw{6, 0, 0, 0, 5, 0, 0, 0, 'a', '\\', '\\', 'b', '/'};
    MemoryStream in(raw.data(), static_cast<int64_t>(raw.size()));
    EXPECT_EQ(ReadPath(in), Path(PathLocation::CACHE, "a/b"));
    Bytes shortLocation{6, 0};
    MemoryStream cut(shortLocation.data(), 2);
    EXPECT_EQ(ReadPath(cut), Path(PathLocation::DEFAULT));

    struct Case {
        const char* name;
        Bytes bytes;
        size_t count;
    };
    const Case lists[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"count larger than the data", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"unreadable count", {1, 0}, 0},
        {"second path cut short", {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'x', 1, 0, 0, 0, 9, 0, 0, 0, 'y'}, 1},
    };
    for (const Case& c : lists) {
        MemoryStream s(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(ReadPathList(s).size(), c.count) << c.name;
    }
}

TEST(Stream, ValueTypesRoundTrip) {
    Bytes data;
    VectorStreamWrapper s(data);
    const Cxform tint(glm::vec4(0.5f, 1, 1, 1), glm::vec4(0.1f, 0, 0, -0.25f));
    const glm::mat3x2 m(1, 2, 3, 4, 5, 6);
    const glm::dmat3x2 dm(1.5, 2, 3, 4, 5, 6.25);
    WriteCxform(s, tint);
    WriteCxform(s, Cxform());
    WriteBox2f(s, Box2f(3, 4, 1, 2));
    WriteBox2d(s, Box2d(-1, -2, 1, 2));
    WriteVec2(s, glm::vec2(1.5f, -2));
    WriteDVec2(s, glm::dvec2(0.125, 8));
    WriteQuat(s, glm::quat(0.5f, 1, 2, 3));
    WriteMat3x2(s, m);
    WriteDMat3x2(s, dm);
    WriteColor(s, Color(0.1f, 0.2f, 0.3f, 0.4f));
    s.WriteFloat(9);
    s.WriteFloat(8);
    s.WriteFloat(7);
    s.WriteFloat(6);
    EXPECT_EQ(data[33], 1) << "the identity follows the first transform's 33 bytes";
    s.Rewind();
    EXPECT_EQ(ReadCxform(s), tint);
    EXPECT_EQ(ReadCxform(s), Cxform());
    const Box2f box = ReadBox2f(s);
    EXPECT_EQ(box.minX, 3);
    EXPECT_EQ(box.maxY, 2);
    const Box2d dbox = ReadBox2d(s);
    EXPECT_EQ(dbox.minY, -2);
    EXPECT_EQ(ReadVec2(s), glm::vec2(1.5f, -2));
    EXPECT_EQ(ReadDVec2(s), glm::dvec2(0.125, 8));
    EXPECT_EQ(ReadQuat(s), glm::quat(0.5f, 1, 2, 3));
    EXPECT_EQ(ReadMat3x2(s), m);
    EXPECT_EQ(ReadDMat3x2(s), dm);
    EXPECT_EQ(ReadColor(s), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(ReadVec4(s), glm::vec4(9, 8, 7, 6));
    // Past the end: the identity matrix and zero vectors.
    EXPECT_EQ(ReadMat3x2(s), glm::mat3x2(1));
    EXPECT_EQ(ReadVec2(s), glm::vec2(0));

    Bytes identity{1};
    MemoryStream one(identity.data(), 1);
    EXPECT_EQ(ReadCxform(one), Cxform());
}

TEST(MemoryStream, ReadOnlyStreamsRefuseWrites) {
    test::LogCapture log;
    Bytes data{1, 2, 3};
    MemoryStream s(data.data(), 3);
    EXPECT_FALSE(s.IsWritable());
    EXPECT_EQ(s.Write("x", 1), -1);
    EXPECT_EQ(s.WritableData(), nullptr);
    MemoryStream other(16, 16);
    EXPECT_EQ(s.WriteStream(other, 1), -1);
    EXPECT_EQ(data, (Bytes{1, 2, 3}));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                              "MemoryStream::Write: attempted to write to a read-only stream",
                              "MemoryStream::WritableData: attempted to access read-only stream",
                              "MemoryStream::WriteStream: attempted to write to a read-only stream"}));
    EXPECT_EQ(s.GetMaxSize(), 3);
}

TEST(MemoryStream, GrowthAndBorrowedMemory) {
    MemoryStream owning(1024, 16384);
    std::vector<uint8_t> big(20000, 7);
    EXPECT_EQ(owning.Write(big.data(), 20000), 20000);
    EXPECT_EQ(owning.GetCapacity(), 32768);
    EXPECT_EQ(owning.GetSize(), 20000);
    EXPECT_EQ(owning.GetMaxSize(), -1);
    // Seeking past the end and writing leaves zeros in between.
    EXPECT_EQ(owning.Seek(40000, SEEK_SET), 40000);
    EXPECT_EQ(owning.Write("z", 1), 1);
    EXPECT_EQ(owning.GetSize(), 40001);
    EXPECT_EQ(owning.Data()[30000], 0);
    EXPECT_EQ(owning.Data()[19999], 7);
    owning.Reserve(100000);
    EXPECT_GE(owning.GetCapacity(), 140001);

    uint8_t memory[10] = {};
    MemoryStream view(memory, 0, 10);
    EXPECT_EQ(view.Seek(8, SEEK_SET), 8);
    EXPECT_EQ(view.Write("abcde", 5), 2);
    EXPECT_EQ(memory[9], 'b');
    EXPECT_EQ(view.Seek(50, SEEK_SET), 10);
    EXPECT_EQ(view.Write("x", 1), 0);
    EXPECT_EQ(view.Seek(-50, SEEK_CUR), 0);
    view.Reserve(100);
    EXPECT_EQ(view.GetCapacity(), 10);
}

TEST(MemoryStream, CopiesAndMoves) {
    MemoryStream a(4, 4);
    a.Write("hello", 5);
    MemoryStream copy(a);
    EXPECT_NE(copy.Data(), a.Data());
    EXPECT_EQ(copy.GetSize(), 5);
    EXPECT_EQ(copy.Tell(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Data()), 5), "hello");
    copy = copy;
    EXPECT_EQ(copy.GetSize(), 5);

    uint8_t memory[8] = {};
    MemoryStream view(memory, 2, 8);
    MemoryStream shared(view);
    EXPECT_EQ(shared.Data(), memory);

    MemoryStream moved(std::move(a));
    EXPECT_EQ(moved.GetSize(), 5);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_FALSE(a.IsWritable());
    copy = std::move(moved);
    EXPECT_EQ(copy.GetSize(), 5);
    copy.Reset();
    EXPECT_EQ(copy.Data(), nullptr);
    EXPECT_FALSE(copy.OwnsData());
}

TEST(MemoryStream, WriteStreamReadsStraightIntoTheBuffer) {
    Bytes source{1, 2, 3, 4, 5};
    MemoryStream in(source.data(), 5);
    in.Seek(1, SEEK_SET);
    MemoryStream out(2, 2);
    EXPECT_EQ(out.WriteStream(in, 10), 4);
    EXPECT_EQ(out.GetSize(), 4);
    EXPECT_EQ(out.Data()[0], 2);
    EXPECT_EQ(out.WriteStream(out, 3), 3);
    EXPECT_EQ(out.Tell(), 7);
    EXPECT_EQ(out.GetSize(), 4);
}

TEST(SizeCalculatorStream, CountsWithoutStoring) {
    test::LogCapture log;
    SizeCalculatorStream s;
    s.WriteInt(1);
    s.WriteString("abc");
    s.WriteDouble(2.0);
    EXPECT_EQ(s.GetSize(), 19);
    char buffer[4];
    EXPECT_EQ(s.Read(buffer, 4), 4);
    EXPECT_EQ(s.Tell(), 19);
    EXPECT_EQ(s.Seek(-100, SEEK_CUR), 0);
    EXPECT_EQ(s.Seek(5, SEEK_SET), 5);
    EXPECT_EQ(s.Seek(0, SEEK_END), 0);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"SizeCalculatorStream SEEK_END not supported."}));
}

TEST(VectorStreamWrapper, WritesInsertAtThePosition) {
    Bytes v{0x00, 0x01, 0x02};
    VectorStreamWrapper s(v);
    s.Seek(1, SEEK_SET);
    EXPECT_EQ(s.WriteUInt8(0xAA), 1);
    EXPECT_EQ(v, (Bytes{0x00, 0xAA, 0x01, 0x02}));
    EXPECT_EQ(s.Seek(5, SEEK_SET), 5);
    s.WriteUInt8(0xBB);
    EXPECT_EQ(v, (Bytes{0x00, 0xAA, 0x01, 0x02, 0x00, 0xBB}));
    EXPECT_EQ(s.Seek(-2, SEEK_END), 4);
    uint8_t b = 0;
    EXPECT_EQ(s.ReadUInt8(b), 1);
    EXPECT_EQ(s.Seek(-100, SEEK_CUR), 0);
    EXPECT_EQ(s.GetMaxSize(), -1);
}

TEST(Stream, WriteStreamCopiesInChunks) {
    Bytes source(70000);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
    MemoryStream in(source.data(), static_cast<int64_t>(source.size()));
    in.Seek(10, SEEK_SET);
    Bytes target;
    VectorStreamWrapper out(target);
    EXPECT_EQ(out.WriteStream(in, 65000), 65000);
    EXPECT_EQ(Bytes(source.begin() + 10, source.begin() + 65010), target);
    EXPECT_EQ(out.WriteStream(in, 100000), 4990);
    EXPECT_EQ(out.WriteStream(out, 3), 3);
    EXPECT_EQ(out.Tell(), 69993);
    EXPECT_EQ(target.size(), 69990u);

    // A target that takes nothing leaves the source where it was.
    std::vector<uint8_t> fileBytes{1, 2, 3};
    MemoryFile readOnly(&fileBytes, FS_READ);
    FileStream refusing(&readOnly, 16);
    in.Seek(0, SEEK_SET);
    EXPECT_EQ(refusing.WriteStream(in, 100), 0);
    EXPECT_EQ(in.Tell(), 0);
}

TEST(FileStream, BufferedReadsAndSeeks) {
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    MemoryFile file(&bytes, FS_APPEND);
    file.Seek(0, SEEK_SET);
    FileStream s(&file, 4096);
    uint8_t first[10], again[5];
    EXPECT_EQ(s.Read(first, 10), 10);
    EXPECT_EQ(s.Seek(-5, SEEK_CUR), 5);
    EXPECT_EQ(file.Tell(), 4096) << "the seek stayed in the buffer";
    EXPECT_EQ(s.Read(again, 5), 5);
    EXPECT_EQ(0, std::memcmp(first + 5, again, 5));
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_EQ(s.GetSize(), 10000);
    EXPECT_EQ(s.Seek(-2, SEEK_END), 9998);
    uint16_t last = 0;
    EXPECT_EQ(s.ReadUInt16LE(last), 2);
    EXPECT_EQ(last, (static_cast<uint8_t>(9999) << 8) | static_cast<uint8_t>(9998));
    EXPECT_EQ(s.ReadUInt16LE(last), 0);
    std::vector<uint8_t> all(20000);
    s.Rewind();
    EXPECT_EQ(s.Read(all.data(), 20000), 10000);

    // A write after reads lands at the stream's position, and later reads see it.
    s.Seek(100, SEEK_SET);
    uint8_t one = 0;
    s.ReadUInt8(one);
    EXPECT_EQ(s.Write("XY", 2), 2);
    EXPECT_EQ(bytes[101], 'X');
    EXPECT_EQ(bytes[102], 'Y');
    EXPECT_EQ(s.Tell(), 103);
    s.Seek(101, SEEK_SET);
    EXPECT_EQ(s.ReadUInt8(one), 1);
    EXPECT_EQ(one, 'X');
}

TEST(FileStream, ReadsAndWritesARealFile) {
    FileStd file(std::tmpfile());
    FileStream s(&file, 1024);
    for (int i = 0; i < 1000; ++i) s.WriteInt(i);
    file.Flush();
    EXPECT_EQ(s.GetSize(), 4000);
    s.Rewind();
    int32_t v = -1;
    EXPECT_EQ(s.ReadInt(v), 4);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(s.Seek(2000, SEEK_SET), 2000);
    EXPECT_EQ(s.ReadInt(v), 4);
    EXPECT_EQ(v, 500);
    EXPECT_EQ(s.WriteInt(-7), 4);
    file.Flush();
    s.Seek(-8, SEEK_CUR);
    EXPECT_EQ(s.ReadInt(v), 4);
    EXPECT_EQ(v, 500);
    EXPECT_EQ(s.ReadInt(v), 4);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(s.ReadInt(v), 4);
    EXPECT_EQ(v, 502);
}
