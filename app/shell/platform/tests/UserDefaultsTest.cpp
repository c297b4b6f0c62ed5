#include <gtest/gtest.h>
#include <sys/stat.h>

#include <json/value.h>

#include "app/shell/platform/UserDefaults.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::shell {
namespace {

using test::TempDir;

TEST(UserDefaultsTest, ValuesWrittenByOneInstanceReadBackInANewOne) {
    TempDir dir;
    {
        auto defaults = UserDefaults::standard(dir.path() + "/config/lorimo-video");
        defaults->set("IsAutoStartEnabled", Json::Value(true));
        Json::Value ids(Json::arrayValue);
        ids.append("us.zoom.xos");
        defaults->set("AutoStartBlockedBundleIDs", ids);
        defaults->set("udid.currentDevice", Json::Value("4F2A"));
        defaults->set("count", Json::Value(Json::Int64(7)));
        EXPECT_TRUE(defaults->lastWriteSucceeded());
    }
    auto again = UserDefaults::standard(dir.path() + "/config/lorimo-video");
    EXPECT_TRUE(again->boolForKey("IsAutoStartEnabled"));
    ASSERT_TRUE(again->array("AutoStartBlockedBundleIDs"));
    EXPECT_EQ((*again->array("AutoStartBlockedBundleIDs"))[0].asString(), "us.zoom.xos");
    EXPECT_EQ(again->string("udid.currentDevice"), "4F2A");
    EXPECT_EQ(again->integer("count"), 7);
    EXPECT_EQ(again->number("count"), 7.0);

    // The folder is private to the user, and so is the file.
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "/config/lorimo-video").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(again->filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(UserDefaultsTest, AnAbsentValueRemovesTheKeyAndAbsentReadsFalse) {
    TempDir dir;
    auto defaults = UserDefaults::standard(dir.path());
    defaults->set("flag", Json::Value(true));
    defaults->set("flag", std::nullopt);
    EXPECT_FALSE(defaults->object("flag"));
    EXPECT_FALSE(defaults->boolForKey("flag"));
    defaults->set("other", Json::Value("x"));
    defaults->removeObject("other");
    EXPECT_FALSE(UserDefaults::standard(dir.path())->object("other"));
}

TEST(UserDefaultsTest, WrongTypedValuesReadAsAbsent) {
    TempDir dir;
    TempDir::Write(dir / "user-defaults.json",
                   R"({"flag": "true", "list": {"a": 1}, "text": 12, "int": 2.5, "num": false, "yes": true})");
    auto defaults = UserDefaults::standard(dir.path());
    EXPECT_FALSE(defaults->boolForKey("flag"));
    EXPECT_FALSE(defaults->array("list"));
    EXPECT_FALSE(defaults->string("text"));
    EXPECT_FALSE(defaults->integer("int"));
    EXPECT_FALSE(defaults->number("num"));
    EXPECT_FALSE(defaults->integer("yes"));
    EXPECT_TRUE(defaults->boolForKey("yes"));
    EXPECT_TRUE(defaults->object("list"));
}

TEST(UserDefaultsTest, TornOrForeignFilesReadAsEmptyAndTheNextWriteReplacesThem) {
    const std::vector<std::string> files = {R"({"flag": tr)", "[true]", "\"text\"", "", std::string("\0\xff\x01", 3)};
    for (const auto& content : files) {
        TempDir dir;
        TempDir::Write(dir / "user-defaults.json", content);
        auto defaults = UserDefaults::standard(dir.path());
        EXPECT_FALSE(defaults->object("flag"));
        defaults->set("flag", Json::Value(true));
        EXPECT_TRUE(UserDefaults::standard(dir.path())->boolForKey("flag"));
    }
}

TEST(UserDefaultsTest, ChangesAnotherProcessWritesAreSeen) {
    TempDir dir;
    auto app = UserDefaults::suite(UserDefaults::kSharedSuiteName, dir.path());
    auto assistant = UserDefaults::suite(UserDefaults::kSharedSuiteName, dir.path());
    ASSERT_TRUE(app && assistant);
    EXPECT_FALSE(assistant->boolForKey("IsAutoStartEnabled"));
    app->set("IsAutoStartEnabled", Json::Value(true));
    EXPECT_TRUE(assistant->boolForKey("IsAutoStartEnabled"));
    // The suite is a second file beside the standard defaults.
    EXPECT_TRUE(TempDir::Exists(dir / "com.lorimo.Quendra.SharedUserDefaults.json"));
    EXPECT_FALSE(UserDefaults::standard(dir.path())->boolForKey("IsAutoStartEnabled"));
}

TEST(UserDefaultsTest, SuiteNamesThatReachOutsideTheFolderAreRefused) {
    for (const char* name : {"", ".", "..", "../evil", "a/b"}) EXPECT_EQ(UserDefaults::suite(name, "/tmp"), nullptr) << name;
}

TEST(UserDefaultsTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    auto defaults = UserDefaults::standard(dir.path() + "/blocked");
    TempDir::Write(dir / "blocked", "a file where the folder should be");
    defaults->set("flag", Json::Value(true));
    EXPECT_FALSE(defaults->lastWriteSucceeded());
    EXPECT_EQ(TempDir::Read(dir / "blocked"), "a file where the folder should be");
}

TEST(UserDefaultsTest, OversizedFilesReadAsEmpty) {
    TempDir dir;
    std::string big = R"({"flag": true, "pad": ")" + std::string(UserDefaults::kMaximumFileSize, 'x') + "\"}";
    TempDir::Write(dir / "user-defaults.json", big);
    EXPECT_FALSE(UserDefaults::standard(dir.path())->boolForKey("flag"));
}

TEST(UserDefaultsTest, TheDefaultFolderFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(UserDefaults::defaultDirectory(), "/somewhere/config/lorimo-video");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_NE(UserDefaults::defaultDirectory().find("/.config/lorimo-video"), std::string::npos);
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lorimo::shell
