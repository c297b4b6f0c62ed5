#include "foundation/Zip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/fuzz/ScratchRoot.h"
#include "foundation/Log.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

using namespace lorimo;
namespace fsys = std::filesystem;

namespace {

void WriteRaw(const std::string& path, const std::string& content) {
    fsys::create_directories(fsys::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

std::string Compressible(size_t n) {
    std::string s;
    while (s.size() < n) s += "the quick brown fox jumps over the lazy dog ";
    s.resize(n);
    return s;
}

std::string RandomBytes(size_t n) {
    std::mt19937 rng(11);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng());
    return s;
}

// Builds an archive member by member with the zip library, attributes included, so that tests
// can hold names and kinds a careful writer would never produce.
struct RawMember {
    std::string name;
    std::string content;
    bool symlink = false;
};

void BuildArchive(const std::string& path, const std::vector<RawMember>& members) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const RawMember& m : members) {
        zip_source_t* src = zip_source_buffer(za, m.content.data(), m.content.size(), 0);
        const zip_int64_t index = zip_file_add(za, m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << m.name << ": " << zip_strerror(za);
        if (m.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A one-member archive written byte by byte, whose headers declare uncompressed size `declared`
// whatever the data holds. method 0 stores `data`, method 8 deflates it.
std::string HandBuiltArchive(const std::string& name, const std::string& data, int method,
                             uint32_t declared) {
    std::string payload = data;
    if (method == 8) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        payload.assign(deflateBound(&z, data.size()), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(payload.data());
        z.avail_out = uInt(payload.size());
        deflate(&z, Z_FINISH);
        payload.resize(z.total_out);
        deflateEnd(&z);
    }
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    auto common = [&](std::string& s) {
        Put16(s, 20);  // version needed
        Put16(s, 0);   // flags
        Put16(s, uint32_t(method));
        Put16(s, 0);     // time
        Put16(s, 0x21);  // date: 1980-01-01
        Put32(s, crc);
        Put32(s, uint32_t(payload.size()));
        Put32(s, declared);
        Put16(s, uint32_t(name.size()));
        Put16(s, 0);  // extra length
    };
    std::string out;
    Put32(out, 0x04034b50);
    common(out);
    out += name;
    out += payload;
    const uint32_t centralOffset = uint32_t(out.size());
    Put32(out, 0x02014b50);
    Put16(out, (3u << 8) | 20);  // made by: Unix
    common(out);
    Put16(out, 0);                 // comment length
    Put16(out, 0);                 // disk
    Put16(out, 0);                 // internal attributes
    Put32(out, (0100644u) << 16);  // external attributes: regular file
    Put32(out, 0);                 // local header offset
    out += name;
    const uint32_t centralSize = uint32_t(out.size()) - centralOffset;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, centralSize);
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// Every regular file and directory under root, relative, sorted.
std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    if (!fsys::exists(root)) return out;
    for (const auto& e : fsys::recursive_directory_iterator(root))
        out.push_back(fsys::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetZipMaxUncompressedSize(kDefaultZipMaxUncompressedSize);
    }
    void TearDown() override {
        SetZipMaxUncompressedSize(kDefaultZipMaxUncompressedSize);
    }
    std::string Full(const std::string& rel) const { return dir_ + "/" + rel; }
    Path P(const std::string& rel) const { return Path(PathLocation::NONE, Full(rel)); }
    static Path Name(const std::string& text) { return Path(PathLocation::DEFAULT, text); }

    test::TempDir tmp_;
    std::string dir_ = tmp_.path();
    test::LogCapture log_;
};

}  // namespace

TEST_F(ZipTest, RoundTripAtEveryLevel) {
    const std::string text = Compressible(100000);
    const std::string noise = RandomBytes(20000);
    WriteRaw(Full("src/a.txt"), text);
    WriteRaw(Full("src/b.bin"), noise);
    WriteRaw(Full("src/empty"), "");

    for (int level : {1, 2, 3, 0, 4, -1}) {
        SCOPED_TRACE(level);
        const std::string archive = "out" + std::to_string(level + 1) + ".zip";
        ZipWriter writer;
        writer.AddFile(P("src/a.txt"), Name("docs/a.txt"));
        writer.AddFile(P("src/b.bin"), Name("b.bin"));
        writer.AddFile(P("src/empty"), Name("empty"));
        writer.AddText("{\"v\": 1}", Name("manifest.json"));
        ASSERT_TRUE(writer.Write(P(archive), level)) << (log_.empty() ? "" : log_.All().back());

        ZipReader reader(P(archive));
        std::vector<ZipEntry> entries;
        ASSERT_TRUE(reader.ListEntries(entries));
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].name, Name("docs/a.txt"));
        EXPECT_EQ(entries[3].name, Name("manifest.json"));
        EXPECT_EQ(reader.ReadEntry(entries[0]), text);
        EXPECT_EQ(reader.ReadEntry(entries[1]), noise);
        EXPECT_EQ(reader.ReadEntry(entries[2]), "");
        EXPECT_EQ(reader.ReadEntry(entries[3]), "{\"v\": 1}");

        // Level 1 really stores; every other level deflates.
        int error = 0;
        zip_t* za = zip_open(Full(archive).c_str(), ZIP_RDONLY, &error);
        ASSERT_NE(za, nullptr);
        zip_stat_t st;
        ASSERT_EQ(zip_stat(za, "docs/a.txt", 0, &st), 0);
        if (level == 1) {
            EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
            EXPECT_EQ(st.comp_size, text.size());
        } else {
            EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
            EXPECT_LT(st.comp_size, text.size() / 10);
        }
        zip_discard(za);

        for (bool throughFileSystem : {false, true}) {
            const std::string dest = "x" + std::to_string(level + 1) + (throughFileSystem ? "fs" : "direct");
            ASSERT_TRUE(reader.ExtractAll(P(dest), throughFileSystem)) << (log_.empty() ? "" : log_.All().back());
            EXPECT_EQ(ReadRaw(Full(dest + "/docs/a.txt")), text);
            EXPECT_EQ(ReadRaw(Full(dest + "/b.bin")), noise);
            EXPECT_EQ(ReadRaw(Full(dest + "/manifest.json")), "{\"v\": 1}");
            EXPECT_EQ(Tree(Full(dest)),
                      (std::vector<std::string>{"b.bin", "docs/", "docs/a.txt", "empty", "manifest.json"}));
        }
    }
    EXPECT_TRUE(log_.empty());
}

TEST_F(ZipTest, FailedWriteLeavesNoArchiveAndKeepsAnOldOne) {
    ZipWriter writer;
    writer.AddText("t", Name("t.txt"));
    writer.AddFile(P("missing.txt"), Name("m.txt"));
    EXPECT_FALSE(writer.Write(P("new.zip"), 1));
    EXPECT_FALSE(fsys::exists(Full("new.zip")));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_.All()[0], "ERROR source file does not exist: " + Full("missing.txt"));

    WriteRaw(Full("old.zip"), "previous contents");
    EXPECT_FALSE(writer.Write(P("old.zip"), 2));
    EXPECT_EQ(ReadRaw(Full("old.zip")), "previous contents");
    EXPECT_EQ(Tree(dir_), (std::vector<std::string>{"old.zip"}));  // no temporary left behind

    log_.clear();
    ZipWriter ok;
    ok.AddText("t", Name("t.txt"));
    EXPECT_FALSE(ok.Write(P("no/such/dir/a.zip"), 1));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_.All()[0], "ERROR Could not initialize zip archive to write: " + Full("no/such/dir/a.zip"));

    // A successful write replaces the old file.
    EXPECT_TRUE(ok.Write(P("old.zip"), 1));
    EXPECT_EQ(ZipReader(P("old.zip")).ReadEntry({false, Name("t.txt")}), "t");
}

TEST_F(ZipTest, WriterWithoutEntriesWritesAnEmptyArchive) {
    ZipWriter writer;
    ASSERT_TRUE(writer.Write(P("empty.zip"), 1));
    std::vector<ZipEntry> entries{{false, Name("stale")}};
    ASSERT_TRUE(ZipReader(P("empty.zip")).ListEntries(entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(ZipReader(P("empty.zip")).ExtractAll(P("dest"), false));
}

TEST_F(ZipTest, LookupAndReadingFailures) {
    BuildArchive(Full("a.zip"), {{"manifest.json", "{}"}, {"dir/", ""}});
    ZipReader reader(P("a.zip"));
    // Member lookup ignores letter case.
    EXPECT_EQ(reader.ReadEntry({false, Name("Manifest.JSON")}), "{}");
    // Directories read as nothing, without a log line.
    uint64_t length = 99;
    EXPECT_EQ(reader.ReadEntryData({true, Name("dir")}, length), nullptr);
    EXPECT_EQ(length, 99u);
    EXPECT_TRUE(log_.empty());

    EXPECT_EQ(reader.ReadEntry({false, Name("nope.txt")}), "");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_.All()[0], "ERROR File nope.txt can not be found in archive");

    log_.clear();
    WriteRaw(Full("not-a.zip"), "hello");
    std::vector<ZipEntry> entries;
    EXPECT_FALSE(ZipReader(P("not-a.zip")).ListEntries(entries));
    EXPECT_FALSE(ZipReader(P("absent.zip")).ExtractAll(P("d"), false));
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_.All()[0], "ERROR Error reading zip file " + Full("not-a.zip"));
}

TEST_F(ZipTest, ExtractFolderAndDirectoryMembers) {
    BuildArchive(Full("a.zip"), {{"assets/a.png", "A"},
                                 {"assets/sub/b.png", "B"},
                                 {"assets2/c.png", "C"},
                                 {"emptydir/", ""},
                                 {"top.txt", "T"}});
    ZipReader reader(P("a.zip"));
    ASSERT_TRUE(reader.ExtractFolder("assets", P("dest"), false));
    EXPECT_EQ(Tree(Full("dest")),
              (std::vector<std::string>{"assets/", "assets/a.png", "assets/sub/", "assets/sub/b.png"}));
    EXPECT_EQ(ReadRaw(Full("dest/assets/sub/b.png")), "B");
    EXPECT_FALSE(reader.ExtractFolder("missing", P("dest2"), false));

    // A directory member creates its parent only.
    ASSERT_TRUE(reader.ExtractAll(P("all"), true));
    EXPECT_TRUE(fsys::is_directory(Full("all")));
    EXPECT_FALSE(fsys::exists(Full("all/emptydir")));
    EXPECT_EQ(ReadRaw(Full("all/top.txt")), "T");
}

TEST_F(ZipTest, HostileArchivesNeverWriteOutsideTheDestination) {
    const std::string outside = Full("outside");
    fsys::create_directories(outside);
    struct Case {
        const char* what;
        std::vector<RawMember> members;
    };
    const std::vector<Case> cases = {
        {"parent entry", {{"../evil.txt", "x"}}},
        {"nested parent entry", {{"sub/../../evil.txt", "x"}}},
        {"backslash parent entry", {{"..\\evil.txt", "x"}}},
        {"absolute entry", {{outside + "/evil.txt", "x"}}},
        {"drive entry", {{"C:/evil.txt", "x"}}},
        {"symlink entry", {{"link", outside}, {"link/evil.txt", "x"}}},
        {"symlink entry alone", {{"good.txt", "g"}, {"link", "/etc/passwd", true}}},
        {"bad entry after a good one", {{"good.txt", "g"}, {"../evil.txt", "x"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = "h" + std::to_string(n) + ".zip";
        const std::string dest = "d" + std::to_string(n++);
        std::vector<RawMember> members = c.members;
        if (std::string(c.what) == "symlink entry") members[0].symlink = true;
        BuildArchive(Full(archive), members);
        for (bool throughFileSystem : {false, true}) {
            log_.clear();
            EXPECT_FALSE(ZipReader(P(archive)).ExtractAll(P(dest), throughFileSystem));
            EXPECT_EQ(log_.size(), 1u);
            EXPECT_FALSE(ZipReader(P(archive)).ExtractFolder("sub", P(dest), throughFileSystem));
        }
        EXPECT_FALSE(GetFileSystem().ExtractArchive(P(archive), P(dest)));
        // Refused before anything was written: not even the good member.
        EXPECT_TRUE(Tree(Full(dest)).empty());
        EXPECT_TRUE(Tree(outside).empty());
        EXPECT_FALSE(fsys::exists(Full("evil.txt")));
        EXPECT_FALSE(fsys::exists("/evil.txt"));
    }
}

// The zip fuzz target's check: anything that appears in its scratch root outside the destination
// is found, also an escape by "../../" that lands folders above the destination; the reader itself
// leaves nothing there.
TEST(ZipFuzzScratchRoot, FindsWhatEscapedAnyNumberOfFoldersUp) {
    const fuzz::ScratchRoot scratch("lorimo-test-scratch");
    const std::string archive = scratch.Root() + "/input.zip";
    BuildArchive(archive, {{"../../evil.txt", "x"}});
    EXPECT_FALSE(ZipReader(Path(PathLocation::NONE, archive)).ExtractAll(Path(PathLocation::NONE, scratch.Destination()), false));
    EXPECT_TRUE(scratch.StrayEntries({archive}).empty());

    WriteRaw(scratch.Destination() + "/inside/kept.txt", "k");
    WriteRaw(scratch.Destination() + "/../beside.txt", "b");
    WriteRaw(scratch.Destination() + "/../../../above.txt", "a");
    std::vector<std::string> stray = scratch.StrayEntries({archive});
    std::sort(stray.begin(), stray.end());
    const std::string out = fsys::path(scratch.Destination()).parent_path().string();
    EXPECT_EQ(stray, (std::vector<std::string>{fsys::path(out).parent_path().parent_path().string() + "/above.txt",
                                               out + "/beside.txt"}));
    scratch.ClearDestination();
    EXPECT_FALSE(fsys::exists(scratch.Destination()));
    fsys::remove_all(scratch.Root());
}

TEST_F(ZipTest, SymbolicLinkInsideTheDestinationDoesNotLeadOut) {
    const std::string outside = Full("outside");
    fsys::create_directories(outside);
    fsys::create_directories(Full("dest"));
    fsys::create_directory_symlink(outside, Full("dest/link"));
    BuildArchive(Full("a.zip"), {{"link/evil.txt", "x"}, {"link/sub/evil.txt", "y"}});
    for (bool throughFileSystem : {false, true}) {
        EXPECT_FALSE(ZipReader(P("a.zip")).ExtractAll(P("dest"), throughFileSystem));
        EXPECT_FALSE(ZipReader(P("a.zip")).ExtractFolder("link", P("dest"), throughFileSystem));
    }
    EXPECT_TRUE(Tree(outside).empty());  // neither the file nor the "sub" directory
}

TEST_F(ZipTest, DeclaredSizesAreNotTrusted) {
    struct Case {
        const char* what;
        std::string data;
        int method;
        uint32_t declared;
    };
    const Case cases[] = {
        {"stored, huge declared size", "hello", 0, 0xFFFFFFF0u},
        {"deflated, huge declared size", Compressible(5000), 8, 0xFFFFFFF0u},
        {"deflated bomb, tiny declared size", std::string(1 << 20, '\0'), 8, 10},
        {"stored, short declared size", "hello world", 0, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = "s" + std::to_string(n++) + ".zip";
        WriteRaw(Full(archive), HandBuiltArchive("big.bin", c.data, c.method, c.declared));
        ZipReader reader(P(archive));
        std::vector<ZipEntry> entries;
        ASSERT_TRUE(reader.ListEntries(entries));
        ASSERT_EQ(entries.size(), 1u);
        for (bool throughFileSystem : {false, true}) {
            EXPECT_FALSE(reader.ExtractAll(P("dest"), throughFileSystem));
            EXPECT_FALSE(reader.ExtractEntry(entries[0], P("one/big.bin"), throughFileSystem));
        }
        uint64_t length = 0;
        EXPECT_EQ(reader.ReadEntryData(entries[0], length), nullptr);
        // No partial file and no temporary is left behind.
        EXPECT_TRUE(Tree(Full("dest")).empty());
        EXPECT_FALSE(fsys::exists(Full("one/big.bin")));
    }
    // The same archive, well formed, extracts: the test archives are otherwise valid.
    WriteRaw(Full("fine.zip"), HandBuiltArchive("big.bin", Compressible(5000), 8, 5000));
    EXPECT_TRUE(ZipReader(P("fine.zip")).ExtractAll(P("fine"), false));
    EXPECT_EQ(ReadRaw(Full("fine/big.bin")), Compressible(5000));
}

TEST_F(ZipTest, UncompressedSizeLimitIsASetting) {
    BuildArchive(Full("a.zip"), {{"a.bin", std::string(600, 'a')}, {"b.bin", std::string(600, 'b')}});
    ZipReader reader(P("a.zip"));
    SetZipMaxUncompressedSize(1000);
    // Each member fits, together they do not.
    EXPECT_FALSE(reader.ExtractAll(P("dest"), false));
    EXPECT_TRUE(Tree(Full("dest")).empty());
    EXPECT_EQ(reader.ReadEntry({false, Name("a.bin")}).size(), 600u);
    EXPECT_TRUE(reader.ExtractEntry({false, Name("a.bin")}, P("one/a.bin"), false));

    SetZipMaxUncompressedSize(500);
    log_.clear();
    EXPECT_EQ(reader.ReadEntry({false, Name("a.bin")}), "");
    EXPECT_FALSE(reader.ExtractEntry({false, Name("b.bin")}, P("one/b.bin"), true));
    EXPECT_FALSE(fsys::exists(Full("one/b.bin")));
    EXPECT_EQ(log_.size(), 2u);

    SetZipMaxUncompressedSize(1200);
    EXPECT_TRUE(reader.ExtractAll(P("dest"), false));
}

TEST_F(ZipTest, FailedWriteOfAnExtractedFileIsAFailure) {
    BuildArchive(Full("a.zip"), {{"f.txt", "data"}});
    fsys::create_directories(Full("dest/f.txt"));  // a directory where the file should go
    ZipReader reader(P("a.zip"));
    for (bool throughFileSystem : {false, true}) {
        log_.clear();
        EXPECT_FALSE(reader.ExtractEntry({false, Name("f.txt")}, P("dest/f.txt"), throughFileSystem));
        EXPECT_FALSE(log_.empty());
    }
    EXPECT_TRUE(fsys::is_directory(Full("dest/f.txt")));
}

TEST_F(ZipTest, FileSystemArchives) {
    WriteRaw(Full("src/one.txt"), "1");
    WriteRaw(Full("src/deep/two.txt"), "22");
    FileSystem& fs = GetFileSystem();
    ASSERT_TRUE(fs.CreateArchive({P("src/one.txt"), P("src/deep/two.txt")}, P("pack.zip")));

    // Files are stored under their file names.
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(ZipReader(P("pack.zip")).ListEntries(entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, Name("two.txt"));

    ASSERT_TRUE(fs.ExtractArchive(P("pack.zip"), P("out/here")));
    EXPECT_EQ(ReadRaw(Full("out/here/one.txt")), "1");
    EXPECT_EQ(ReadRaw(Full("out/here/two.txt")), "22");

    log_.clear();
    const std::string before = ReadRaw(Full("pack.zip"));
    EXPECT_FALSE(fs.CreateArchive({P("src/one.txt")}, P("pack.zip")));
    EXPECT_EQ(ReadRaw(Full("pack.zip")), before);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_.All()[0],
              "ERROR Re-writing or extending already existing archive files is currently not supported. " +
                  Full("pack.zip") + " already exists");
}
