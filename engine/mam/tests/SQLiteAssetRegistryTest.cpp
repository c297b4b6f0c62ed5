// The asset registry on real SQLite files, including files the test makes itself through the
// SQLite API (foreign programs, older and newer versions, rows written elsewhere).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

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
        EXPECT_FALSE(registry.ContainsAssetInfo("bad"));  // present, but unreadable: asked again
    }
    for (const char* maid : {"up", "abs", "other", "../x", "name"}) {
        test::LogCapture log;
        EXPECT_FALSE(registry.ContainsAssetInfo(maid)) << maid;
        EXPECT_EQ(registry.GetAssetInfo(maid), nullptr) << maid;
        EXPECT_TRUE(log.Contains("stored file outside the cache")) << maid;
    }
    EXPECT_NE(registry.GetAssetInfo("good"), nullptr);
}

// Rows travel in bundles: the bounds of service answers hold for them too, and a row outside them
// counts as missing.
TEST_F(SQLiteAssetRegistryTest, RowsOutsideTheAnswerBoundsCountAsMissing) {
    const auto many = [](const std::string& maid, size_t count) {
        std::vector<std::string> paths;
        for (size_t i = 0; i < count; ++i) paths.push_back(maid + "/" + std::to_string(i) + ".vig");
        return Info(10, maid, paths);
    };
    struct Case {
        std::string maid;
        std::unique_ptr<VIGAssetInfo> info;
        bool readable;
    };
    std::vector<Case> cases;
    cases.push_back({"negative", Info(-5, "negative"), false});
    cases.push_back({"zero", Info(0, "zero"), false});
    cases.push_back({"huge", Info(2147483647, "huge"), false});
    cases.push_back({"above", Info(65537, "above"), false});
    cases.push_back({"largest", Info(65536, "largest"), true});
    cases.push_back({"smallest", Info(1, "smallest"), true});
    auto flat = Info(10, "flat");
    flat->height = -1;
    cases.push_back({"flat", std::move(flat), false});
    auto empty = Info(10, "empty");
    empty->fileInfoList.clear();
    cases.push_back({"empty", std::move(empty), false});
    cases.push_back({"most", many("most", 4096), true});
    cases.push_back({"crowd", many("crowd", 100000), false});
    {
        SQLiteAssetRegistry registry;
        ASSERT_EQ(registry.Init(Dir()), kNoError);
    }
    {
        RawDB raw(File());
        for (const Case& c : cases) raw.InsertRow(c.maid, MamText(*c.info));
    }
    SQLiteAssetRegistry registry;
    ASSERT_EQ(registry.Init(Dir()), kNoError);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maid);
        test::LogCapture log;
        EXPECT_EQ(registry.ContainsAssetInfo(c.maid), c.readable);
        std::unique_ptr<AssetInfo> info = registry.GetAssetInfo(c.maid);
        EXPECT_EQ(info != nullptr, c.readable);
        if (!c.readable) {
            EXPECT_TRUE(log.Contains("ERROR SQLiteAssetRegistry::GetAssetInfo: stored information out of bounds for " +
                                     c.maid));
        }
    }
}

// Another connection holding the file's lock: a registry of ours is not taken for a foreign file,
// statements wait for the lock up to the busy time-out, and a row that could not be written is
// reported instead of lost in silence.
TEST_F(SQLiteAssetRegistryTest, ALockHeldByAnotherConnection) {
    {
        SQLiteAssetRegistry registry;
        ASSERT_EQ(registry.Init(Dir()), kNoError);
        ASSERT_TRUE(registry.InsertAssetInfo("m", *Info(1, "m")));
    }
    const std::string before = test::TempDir::Read(File());
    {
        // Locked for longer than the time-out allows (none at all): kDBOpenError, closed, untouched.
        RawDB holder(File());
        holder.Exec("BEGIN EXCLUSIVE;");
        test::LogCapture log;
        SQLiteAssetRegistry registry;
        registry.SetBusyTimeout(0);
        EXPECT_EQ(registry.Init(Dir()), kDBOpenError);
        EXPECT_FALSE(registry.IsOpen());
        EXPECT_TRUE(log.Contains("ERROR SQLiteAssetRegistry::Init: the database is locked by another connection: " +
                                 File()));
        EXPECT_FALSE(log.Contains("Invalid application ID"));
        holder.Exec("COMMIT;");
    }
    EXPECT_EQ(test::TempDir::Read(File()), before);

    SQLiteAssetRegistry registry;
    ASSERT_EQ(registry.Init(Dir()), kNoError);
    {
        RawDB holder(File());
        holder.Exec("BEGIN EXCLUSIVE;");
        registry.SetBusyTimeout(0);
        test::LogCapture log;
        EXPECT_FALSE(registry.InsertAssetInfo("n", *Info(2, "n")));
        EXPECT_TRUE(log.Contains("ERROR SQLiteAssetRegistry::InsertAssetInfo: the row of n was not written"));
        holder.Exec("COMMIT;");
    }
    EXPECT_FALSE(registry.ContainsAssetInfo("n"));

    // A lock let go while a statement waits: the statement goes through. The time-out is far longer
    // than the lock is held, so a slow machine only makes the wait shorter or unneeded.
    registry.SetBusyTimeout(600000);
    {
        RawDB holder(File());
        holder.Exec("BEGIN EXCLUSIVE;");
        bool written = false;
        std::thread writer([&] { written = registry.InsertAssetInfo("n", *Info(2, "n")); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        holder.Exec("COMMIT;");
        writer.join();
        EXPECT_TRUE(written);
    }
    EXPECT_TRUE(registry.ContainsAssetInfo("n"));
}

TEST_F(SQLiteAssetRegistryTest, AFileThatIsNoDatabaseIsNamedSoAndKept) {
    test::TempDir::Write(File(), std::string(4096, 'x'));
    test::LogCapture log;
    SQLiteAssetRegistry registry;
    EXPECT_EQ(registry.Init(Dir()), kDBInvalidApplicationID);
    EXPECT_TRUE(log.Contains("ERROR SQLiteAssetRegistry::Init: the file is not a database: " + File()));
    registry.Close();
    EXPECT_EQ(test::TempDir::Read(File()), std::string(4096, 'x'));
}

TEST_F(SQLiteAssetRegistryTest, AClosedRegistryFailsEveryOperation) {
    SQLiteAssetRegistry registry;
    test::LogCapture log;
    EXPECT_FALSE(registry.ContainsAssetInfo("m"));
    EXPECT_EQ(registry.GetAssetInfo("m"), nullptr);
    EXPECT_FALSE(registry.InsertAssetInfo("m", *Info(1, "m")));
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
