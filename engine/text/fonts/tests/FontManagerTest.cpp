#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/text/TextResources.h"
#include "engine/text/fonts/FontManager.h"
#include "engine/text/fonts/tests/TestFonts.h"
#include "foundation/Config.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo {
namespace {

constexpr const char* kMissingFile = "FontManager::LoadFontFile: missing font file: ";
constexpr const char* kNotAFont = "FontManager::LoadFont: Could not load font from memory";

const uint8_t kMarker[16] = {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x8D, 0xBA, 0xF0,
                             0x9F, 0x8D, 0xBB, 0xF0, 0x9F, 0x8D, 0xBA, 0x0A};

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Path FilePath(const std::string& file) {
    return Path(PathLocation::NONE, file);
}

TEST(EmbeddedResourceTest, ReadsBackByteForByte) {
    const EmbeddedResource* arimo = FindTextResource("Arimo-Regular.ttf");
    ASSERT_NE(arimo, nullptr);
    const std::vector<uint8_t> file = test::ReadBytes(LORIMO_ARIMO_REGULAR);
    ASSERT_EQ(arimo->size, file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), arimo->data));
    EXPECT_EQ(arimo->data[arimo->size], 0);  // the zero byte after the end

    const EmbeddedResource* table = FindTextResource("legacy_font_metrics.txt");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Text(), test::TempDir::Read(std::string(LORIMO_SOURCE_DIR) + "/fonts/legacy_font_metrics.txt"));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(table->data)), table->size);

    EXPECT_EQ(FindTextResource("Arimo-Regular"), nullptr);
    EXPECT_EQ(FindTextResource(""), nullptr);
}

TEST(FontManagerTest, TheDefaultFontIsCompiledIn) {
    FontManager fonts;
    const Font* font = fonts.GetFont(FontId::Default());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FontManager::GetMetrics(font)->unitsPerEm, 2048);
    EXPECT_NE(FontManager::GetHbFont(font), nullptr);
    EXPECT_NE(FontManager::GetFace(font), nullptr);
    EXPECT_EQ(fonts.GetFont(FontId()), nullptr);
    EXPECT_EQ(fonts.GetFont(FontId::BuiltinGlyphMap()), nullptr);
}

TEST(FontManagerTest, UserFontIdsCountOnAcrossClears) {
    FontManager fonts;
    std::vector<FontId> first;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> bytes = test::TestFontBytes("no_os2.ttf");
        first.push_back(fonts.LoadFont(bytes));
        EXPECT_TRUE(bytes.empty());  // taken over
    }
    EXPECT_EQ(first[0].value, 0x30000000u);
    EXPECT_EQ(first[1].value, 0x30000001u);
    EXPECT_NE(fonts.GetFont(first[2]), nullptr);
    EXPECT_EQ(fonts.GetFont(FontId::MakeUserFont(3)), nullptr);

    fonts.Clear();
    for (FontId id : first) EXPECT_EQ(fonts.GetFont(id), nullptr);
    EXPECT_NE(fonts.GetFont(FontId::Default()), nullptr);  // kept

    std::vector<uint8_t> bytes = test::TestFontBytes("no_os2.ttf");
    const FontId next = fonts.LoadFont(bytes);
    EXPECT_EQ(next.value, 0x30000003u);
    EXPECT_NE(fonts.GetFont(next), nullptr);
    for (FontId id : first) EXPECT_EQ(fonts.GetFont(id), nullptr);
}

TEST(FontManagerTest, TheMarkerBeforeAFontIsSkipped) {
    FontManager fonts;
    const std::vector<uint8_t> font = test::TestFontBytes("typo_metrics.ttf");

    std::vector<uint8_t> marked(kMarker, kMarker + 16);
    marked.insert(marked.end(), font.begin(), font.end());
    const FontId id = fonts.LoadFont(marked);
    ASSERT_TRUE(id.IsValid());
    EXPECT_EQ(FontManager::GetMetrics(fonts.GetFont(id))->ascender, 700);
    EXPECT_EQ(fonts.GetFont(id)->data.size(), font.size() + 16);  // the face reads the bytes in place

    test::LogCapture log;
    // One byte off: these 16 bytes are given to FreeType as part of the font, which then fails.
    std::vector<uint8_t> almost(kMarker, kMarker + 16);
    almost[15] = 0x0B;
    almost.insert(almost.end(), font.begin(), font.end());
    EXPECT_FALSE(fonts.LoadFont(almost).IsValid());
    EXPECT_EQ(almost.size(), font.size() + 16);  // the caller keeps its bytes

    std::vector<uint8_t> shortBytes(kMarker, kMarker + 10);
    EXPECT_FALSE(fonts.LoadFont(shortBytes).IsValid());
    EXPECT_EQ(shortBytes.size(), 10u);
    std::vector<uint8_t> empty;
    EXPECT_FALSE(fonts.LoadFont(empty).IsValid());
    EXPECT_EQ(log.Count("ERROR " + std::string(kNotAFont)), 3u);
}

TEST(FontManagerTest, EachFileIsReadOnceUntilTheNextClear) {
    test::TempDir dir;
    const std::string good = dir / "good.ttf";
    const std::string bad = dir / "bad.ttf";
    WriteBytes(good, test::TestFontBytes("no_os2.ttf"));
    test::TempDir::Write(bad, "not a font at all");

    FontManager fonts;
    test::LogCapture log;
    const FontId id = fonts.LoadFontFile(FilePath(good));
    ASSERT_TRUE(id.IsUserFont());
    // Another font under the same path is not read: the first result stands.
    WriteBytes(good, test::TestFontBytes("typo_metrics.ttf"));
    EXPECT_EQ(fonts.LoadFontFile(FilePath(good)), id);
    EXPECT_EQ(FontManager::GetMetrics(fonts.GetFont(id))->ascender, 800);

    // A failed load is remembered as a failure: no second attempt, no second message.
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(bad)).IsValid());
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(bad)).IsValid());
    EXPECT_EQ(log.Count(kNotAFont), 1u);

    // A file deleted after its load is reported missing although its result is cached.
    std::filesystem::remove(good);
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(good)).IsValid());
    EXPECT_TRUE(log.Contains("ERROR " + std::string(kMissingFile) + "$NONE" + good));

    // After a clear the file is read again and the font gets a new id.
    WriteBytes(good, test::TestFontBytes("typo_metrics.ttf"));
    fonts.Clear();
    const FontId again = fonts.LoadFontFile(FilePath(good));
    EXPECT_EQ(again.value, 0x30000001u);
    EXPECT_EQ(FontManager::GetMetrics(fonts.GetFont(again))->ascender, 700);

    log.clear();
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(dir / "nothing.ttf")).IsValid());
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(dir.path())).IsValid());  // a directory does not open
    EXPECT_EQ(log.All(), (std::vector<std::string>{
                             "ERROR " + std::string(kMissingFile) + "$NONE" + dir / "nothing.ttf",
                             "ERROR FontManager::LoadFontFile: could not open font file: $NONE" + dir.path()}));
}

TEST(FontManagerTest, AStreamOfUnknownSizeIsReadToItsEnd) {
    // A pipe has no size: the font arrives through it in pieces.
    test::TempDir dir;
    const std::string pipe = dir / "font.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<uint8_t> font = test::TestFontBytes("typo_metrics.ttf");
    std::thread writer([&] { WriteBytes(pipe, font); });
    FontManager fonts;
    const FontId id = fonts.LoadFontFile(FilePath(pipe));
    writer.join();
    ASSERT_TRUE(id.IsValid());
    EXPECT_EQ(fonts.GetFont(id)->data, font);
}

// Sets one engine configuration key for the life of the object.
class ConfigKey {
public:
    ConfigKey(const char* key, const Json::Value& value) : saved_(GetEngineConfig()) {
        if (!GetEngineConfig().isObject()) GetEngineConfig() = Json::Value(Json::objectValue);
        GetEngineConfig()[key] = value;
    }
    ~ConfigKey() { GetEngineConfig() = saved_; }

private:
    Json::Value saved_;
};

TEST(FontManagerTest, FontsLargerThanTheLimitAreRefused) {
    const std::vector<uint8_t> font = test::TestFontBytes("typo_metrics.ttf");
    const auto limit = static_cast<int32_t>(font.size()) - 1;
    EXPECT_EQ(FontManager().GetMaxFontBytes(), kDefaultMaxFontBytes);
    ConfigKey key("core.text.max_font_bytes", limit);
    FontManager fonts;
    EXPECT_EQ(fonts.GetMaxFontBytes(), limit);
    test::TempDir dir;
    test::LogCapture log;

    // Bytes handed over directly.
    std::vector<uint8_t> bytes = font;
    EXPECT_FALSE(fonts.LoadFont(bytes).IsValid());
    EXPECT_EQ(bytes, font);
    EXPECT_TRUE(log.Contains("ERROR FontManager::LoadFont: font of " + std::to_string(font.size()) +
                             " bytes is larger than the limit of " + std::to_string(limit) + " bytes"));

    // A file whose size is known is refused before it is read.
    const std::string file = dir / "font.ttf";
    WriteBytes(file, font);
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(file)).IsValid());
    EXPECT_TRUE(log.Contains("ERROR FontManager::LoadFontFile: font file larger than the limit of " +
                             std::to_string(limit) + " bytes: $NONE" + file));

    // A pipe that never ends is read one byte past the limit and then refused; the writer sees
    // the pipe closed.
    const std::string pipe = dir / "endless.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = open(pipe.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::vector<uint8_t> block(4096, 0x41);
        while (!stop && write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
    });
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(pipe)).IsValid());
    stop = true;
    writer.join();
    signal(SIGPIPE, previous);
    EXPECT_TRUE(log.Contains("ERROR FontManager::LoadFontFile: font file larger than the limit of " +
                             std::to_string(limit) + " bytes: $NONE" + pipe));
    EXPECT_FALSE(log.Contains(kNotAFont));

    // The size of the font itself is accepted.
    ConfigKey exact("core.text.max_font_bytes", limit + 1);
    FontManager roomy;
    bytes = font;
    EXPECT_TRUE(roomy.LoadFont(bytes).IsValid());
}

TEST(FontManagerTest, AShortReadIsAnErrorAndNotRemembered) {
    // Kernel attribute files report a page as their size but hold a few bytes.
    const std::string file = "/sys/kernel/profiling";
    std::error_code ec;
    const auto reported = std::filesystem::file_size(file, ec);
    if (ec || reported <= test::ReadBytes(file).size()) GTEST_SKIP() << "no file that reads short here";

    FontManager fonts;
    test::LogCapture log;
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(file)).IsValid());
    EXPECT_FALSE(fonts.LoadFontFile(FilePath(file)).IsValid());
    EXPECT_EQ(log.Count("ERROR FontManager::LoadFontFile: could not read font file: $NONE" + file), 2u);
    EXPECT_FALSE(log.Contains(kNotAFont));
}

TEST(FontManagerTest, FacesResolveToTheNearestRegisteredFace) {
    FontManager fonts;
    fonts.RegisterFontFace(FontFaceId("Sans", 0, 0));
    fonts.RegisterFontFace(FontFaceId("Sans", 1, 0));
    fonts.RegisterFontFace(FontFaceId("Serif", 0, 1));
    fonts.RegisterFontFace(FontFaceId("Serif", 0, 1));  // no effect
    struct Case {
        FontFaceId asked, resolved;
    };
    const Case cases[] = {
        {{"Sans", 1, 1}, {"Sans", 1, 0}},   // without italic first
        {{"Sans", 0, 1}, {"Sans", 0, 0}},
        {{"Sans", 1, 0}, {"Sans", 1, 0}},
        {{"Serif", 1, 1}, {"Serif", 0, 1}},  // then without bold
        {{"Serif", 0, 0}, {"default", 0, 0}},
        {{"Mono", 0, 0}, {"default", 0, 0}},
        {{"sans", 0, 0}, {"default", 0, 0}},  // case matters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.ToString());
        EXPECT_EQ(fonts.ResolveFontFace(c.asked), c.resolved);
    }
    FontManager other;
    other.RegisterFontFace(FontFaceId("Serif", 0, 0));
    EXPECT_EQ(other.ResolveFontFace(FontFaceId("Serif", 1, 1)), FontFaceId("Serif", 0, 0));
}

TEST(FontManagerTest, FacesBindUserFontsOnly) {
    FontManager fonts;
    std::vector<uint8_t> bytes = test::TestFontBytes("no_os2.ttf");
    const FontId font = fonts.LoadFont(bytes);
    fonts.RegisterFontFace(FontFaceId("Sans", 0, 0));
    fonts.RegisterFontFace(FontFaceId("Sans", 1, 0));

    // Registered without a font: the default font serves, and there is no binding to find.
    EXPECT_EQ(fonts.GetFontForFace(FontFaceId("Sans", 0, 0)), FontId::Default());
    EXPECT_EQ(fonts.FindFontFace(FontFaceId("Sans", 0, 0)), nullptr);

    test::LogCapture log;
    fonts.AssignFontToFontFace(FontFaceId("Sans", 0, 0), FontId());
    fonts.AssignFontToFontFace(FontFaceId("Sans", 0, 0), FontId::Default());
    fonts.AssignFontToFontFace(FontFaceId("Sans", 0, 0), FontId::MakeUserGlyphMap(1));
    EXPECT_EQ(log.All(), (std::vector<std::string>{
                             "ERROR FontManager::AssignFontToFontFace: Invalid font",
                             "ERROR FontManager::AssignFontToFontFace: Only user fonts are allowed",
                             "ERROR FontManager::AssignFontToFontFace: Only user fonts are allowed"}));
    EXPECT_EQ(fonts.FindFontFace(FontFaceId("Sans", 0, 0)), nullptr);

    fonts.AssignFontToFontFace(FontFaceId("Sans", 0, 0), font);
    ASSERT_NE(fonts.FindFontFace(FontFaceId("Sans", 0, 0)), nullptr);
    EXPECT_EQ(*fonts.FindFontFace(FontFaceId("Sans", 0, 0)), font);
    EXPECT_EQ(fonts.GetFontForFace(FontFaceId("Sans", 0, 1)), font);          // resolves to Sans regular
    EXPECT_EQ(fonts.GetFontForFace(FontFaceId("Sans", 1, 1)), FontId::Default());  // Sans bold, unbound
    EXPECT_EQ(fonts.GetFontForFace(FontFaceId("Serif", 0, 0)), FontId::Default());

    // The default face can be bound like any other; unresolved faces then get its font.
    fonts.AssignFontToFontFace(FontFaceId(), font);
    EXPECT_EQ(fonts.GetFontForFace(FontFaceId("Serif", 0, 0)), font);

    fonts.Clear();
    EXPECT_EQ(fonts.FindFontFace(FontFaceId("Sans", 0, 0)), nullptr);
    EXPECT_EQ(fonts.ResolveFontFace(FontFaceId("Sans", 0, 0)), FontFaceId());
    EXPECT_EQ(fonts.GetFontForFace(FontFaceId("Sans", 0, 0)), FontId::Default());
}

TEST(FontManagerTest, MetricsAreReplacedForUserFontsOnly) {
    FontManager fonts;
    std::vector<uint8_t> bytes = test::TestFontBytes("no_os2.ttf");
    const FontId id = fonts.LoadFont(bytes);
    FontMetrics changed = *FontManager::GetMetrics(fonts.GetFont(id));
    changed.ascender = 1234;
    changed.ligaturesDisabled = 1;
    EXPECT_TRUE(fonts.SetFontMetrics(id, changed));
    EXPECT_EQ(std::memcmp(FontManager::GetMetrics(fonts.GetFont(id)), &changed, sizeof changed), 0);

    const FontMetrics before = *FontManager::GetMetrics(fonts.GetFont(FontId::Default()));
    EXPECT_FALSE(fonts.SetFontMetrics(FontId::Default(), changed));
    EXPECT_EQ(FontManager::GetMetrics(fonts.GetFont(FontId::Default()))->ascender, before.ascender);
    EXPECT_FALSE(fonts.SetFontMetrics(FontId::MakeUserFont(7), changed));
    EXPECT_FALSE(fonts.SetFontMetrics(FontId(), changed));
}

TEST(FontManagerTest, GlyphMapIdsCountOnAcrossClears) {
    FontManager fonts;
    GlyphMap map;
    map[0].AddRectangle({0, 0}, {1, -1});
    const FontId first = fonts.AddUserGlyphMap(map);
    EXPECT_EQ(first.value, 0x10000001u);
    EXPECT_EQ(fonts.AddUserGlyphMap(GlyphMap()).value, 0x10000002u);
    EXPECT_NE(fonts.FindGlyphMapPath(GlyphKey(first, 0)), nullptr);
    fonts.Clear();
    EXPECT_EQ(fonts.FindGlyphMapPath(GlyphKey(first, 0)), nullptr);
    EXPECT_EQ(fonts.AddUserGlyphMap(GlyphMap()).value, 0x10000003u);
}

}  // namespace
}  // namespace lorimo
