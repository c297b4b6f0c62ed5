// The asset registry on real SQLite files, including files the test makes itself through the
// SQLite API (foreign programs, older and newer versions, rows written elsewhere).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/mam/MamStorage.h"
#include "engine/mam/SQLiteAssetRegistry.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::mam {
namespace {

// Direct access to a database file, as another program (or an older registry) would write it.
class RawDB {
public:
    explicit RawDB(const std::string& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
    ~RawDB() { sqlite3_close(db_); }
    void Exec(const std::string& sql) { EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    int64_t Int(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        int64_t value = -1;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    void InsertRow(const std::string& maid, const std::string& info) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO maid_to_info VALUES(?, 'VIGAssetInfo', ?)", -1, &stmt,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(stmt, 1, maid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, info.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }

private:
    sqlite3* db_ = nullptr;
};

std::unique_ptr<VIGAssetInfo> Info(int32_t w, const std::string& maid, std::vector<std::string> paths = {}) {
    auto info = std::make_unique<VIGAssetInfo>(w, 10);
    if (paths.empty()) paths = {maid + "/0.vig", maid + "/1.vig"};
    for (const std::string& p : paths) {
        AssetFileInfo file;
        file.url = "https://cdn/" + p;
        file.path = p;
        info->fileInfoList.push_back(file);
    }
    return info;
}

std::string MamText(const AssetInfo& info) {
    std::string text;
    EXPECT_TRUE(SerializeToString(info, text));
    return text;
}

class SQLiteAssetRegistryTest : public ::testing::Test {
protected:
    Path Dir() const { return Path(PathLocation::NONE, dir / "cache"); }
    std::string File() const { return dir / "cache/assetRegistry.db"; }
    test::TempDir dir;
};

TEST_F(SQLiteAssetRegistryTest, ANewRegistryIsCreatedWithItsHeader) {
    test::LogCapture log;
    SQLiteAssetRegistry registry;
    const Path nested(PathLocation::NONE, dir / "a/b/c");
    ASSERT_EQ(registry.Init(nested), kNoError);
    EXPECT_TRUE(log.Contains("INFO SQLiteAssetRegistry::Init: Creating new DB at " + dir / "a/b/c/assetRegistry.db"));
    EXPECT_TRUE(registry.GetAssetIds().empty());
    registry.Close();
    registry.Close();  // a second close does nothing

    RawDB raw(dir / "a/b/c/assetRegistry.db");
    EXPECT_EQ(raw.Int("PRAGMA application_id;"), 1296912204);
    EXPECT_EQ(raw.Int("PRAGMA user_version;"), 2);
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM maid_to_info;"), 0);

    log.clear();
    ASSERT_EQ(registry.Init(nested), kNoError);
    EXPECT_TRUE(log.Contains("Loading existing DB at"));
}

TEST_F(SQLiteAssetRegistryTest, ExistingFilesAreCheckedAndOnlyVersionOneIsUpgraded) {
    const std::string row = MamText(*Info(5, "m"));
    struct Case {
        const char* name;
        std::string setup;  // SQL run on the file before Init; empty: an empty file
        AssetRegistryError expected;
        std::string logLine;
        int64_t rowsAfter;  // rows of maid_to_info afterwards, -1: no such table
    } cases[] = {
        {"foreign", "CREATE TABLE notes(x TEXT); INSERT INTO notes VALUES('keep');", kDBInvalidApplicationID,
         "Invalid application ID: 0, expected: 4d4d4f4c", -1},
        {"empty file", "", kDBInvalidApplicationID, "Invalid application ID: 0, expected: 4d4d4f4c", -1},
        {"version 1", "PRAGMA application_id = 1296912204; PRAGMA user_version = 1;", kNoError,
         "Updating DB tables from user_version 1 to 2", 0},
        {"version 3", "PRAGMA application_id = 1296912204; PRAGMA user_version = 3;", kDBInvalidVersion,
         "Invalid user version: 3, expected: 2", 1},
        {"version 0", "PRAGMA application_id = 1296912204;", kDBInvalidVersion, "Invalid user version: 0, expected: 2",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir local;
        const std::string file = local / "assetRegistry.db";
        if (c.setup.empty()) {
            test::TempDir::Write(file, "");
        } else {
            RawDB raw(file);
            raw.Exec(c.setup);
            if (c.setup.find("1296912204") != std::string::npos) {
                raw.Exec("CREATE TABLE maid_to_info( maid TEXT NOT NULL, type TEXT NOT NULL, info TEXT, PRIMARY KEY (maid, type));");
                raw.InsertRow("m", row);
            }
        }
        const std::string before = test::TempDir::Read(file);
        test::LogCapture log;
        SQLiteAssetRegistry registry;
        EXPECT_EQ(registry.Init(Path(PathLocation::NONE, local.path())), c.expected);
        EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
        registry.Close();
        if (c.expected != kNoError) {
            EXPECT_EQ(test::TempDir::Read(file), before);  // never rewritten
            continue;
        }
        RawDB raw(file);
        EXPECT_EQ(raw.Int("PRAGMA user_version;"), 2);
        EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM maid_to_info;"), c.rowsAfter);
    }
}

TEST_F(SQLiteAssetRegistryTest, RowsAreStoredReplacedAndListed) {
    SQLiteAssetRegistry registry;
    ASSERT_EQ(registry.Init(Dir()), kNoError);
    test::LogCapture log;
    EXPECT_FALSE(registry.ContainsAssetInfo("m"));
    EXPECT_EQ(registry.GetAssetInfo("m"), nullptr);
    EXPECT_TRUE(log.empty());

    registry.InsertAssetInfo("m", *Info(1, "m"));
    registry.InsertAssetInfo("m", *Info(2, "m"));
    registry.InsertAssetInfo("n", *Info(3, "n"));
    EXPECT_TRUE(registry.ContainsAssetInfo("m"));
    std::unique_ptr<AssetInfo> info = registry.GetAssetInfo("m");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<VIGAssetInfo&>(*info).width, 2);
    EXPECT_EQ(static_cast<VIGAssetInfo&>(*info).fileInfoList.at(1).path, "m/1.vig");
    std::vector<std::string> ids = registry.GetAssetIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"m", "n"}));

    // Ids are bound, never spliced into the statement.
    EXPECT_FALSE(registry.ContainsAssetInfo("x' OR '1'='1"));
    registry.InsertAssetInfo("q'); DROP TABLE maid_to_info; --", *Info(4, "q"));
    EXPECT_TRUE(registry.ContainsAssetInfo("m"));
    registry.Close();
    RawDB raw(File());
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM maid_to_info WHERE maid = 'm';"), 1);
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM maid_to_info WHERE type = 'VIGAssetInfo';"), 3);
}

TEST_F(SQLiteAssetRegistryTest, UnreadableRowsAndRowsLeavingTheCacheGiveNothing) {
    {
        SQLiteAssetRegistry registry;
        ASSERT_EQ(registry.Init(Dir()), kNoError);
    }
    {
        RawDB raw(File());
        raw.InsertRow("bad", "{\"doctype\":\"Mam\"}");
        raw.InsertRow("up", MamText(*Info(1, "up", {"../up/0.vig"})));
        raw.InsertRow("abs", MamText(*Info(1, "abs", {"/etc/0.vig"})));
        raw.InsertRow("other", MamText(*Info(1, "other", {"m/0.vig"})));
        raw.InsertRow("../x", MamText(*Info(1, "../x")));
        raw.InsertRow("name", MamText(*Info(1, "name", {"name/evil.vig"})));
        raw.InsertRow("good", MamText(*Info(1, "good")));
    }
    SQLiteAssetRegistry registry;
    ASSERT_EQ(registry.Init(Dir()), kNoError);
    {
        test::LogCapture log;
        EXPECT_EQ(registry.GetAssetInfo("bad"), nullptr);
        EXPECT_TRUE(log.Contains("ERROR SQLiteAssetRegistry::GetAssetInfo: failed deserializing row"));
        EXPECT_TRUE(registry.ContainsAssetInfo("bad"));  // present, but unreadable
    }
    for (const char* maid : {"up", "abs", "other", "../x", "name"}) {
        test::LogCapture log;
        EXPECT_FALSE(registry.ContainsAssetInfo(maid)) << maid;
        EXPECT_EQ(registry.GetAssetInfo(maid), nullptr) << maid;
        EXPECT_TRUE(log.Contains("stored file outside the cache")) << maid;
    }
    EXPECT_NE(registry.GetAssetInfo("good"), nullptr);
}

TEST_F(SQLiteAssetRegistryTest, AClosedRegistryFailsEveryOperation) {
    SQLiteAssetRegistry registry;
    test::LogCapture log;
    EXPECT_FALSE(registry.ContainsAssetInfo("m"));
    EXPECT_EQ(registry.GetAssetInfo("m"), nullptr);
    registry.InsertAssetInfo("m", *Info(1, "m"));
    EXPECT_TRUE(registry.GetAssetIds().empty());
    EXPECT_TRUE(log.Contains("SQLiteAssetRegistry::ContainsAssetInfo: sqlite3_prepare_v2 failed"));
    EXPECT_TRUE(log.Contains("SQLiteAssetRegistry::GetAssetIds: sqlite3_exec failed"));

    // A directory that cannot be a database: the open fails and the registry stays closed.
    test::TempDir::Write(dir / "blocked/assetRegistry.db/inner", "x");
    EXPECT_EQ(registry.Init(Path(PathLocation::NONE, dir / "blocked")), kDBOpenError);
    EXPECT_FALSE(registry.IsOpen());
    EXPECT_TRUE(log.Contains("SQLiteAssetRegistry::Init: sqlite3_open failed"));
    EXPECT_STREQ(AssetRegistryErrorName(kDBInvalidVersion), "kDBInvalidVersion");
    EXPECT_STREQ(AssetRegistryErrorName(static_cast<AssetRegistryError>(4)), "");
}

}  // namespace
}  // namespace lorimo::mam
