#include "engine/mam/SQLiteAssetRegistry.h"

#include <sqlite3.h>

#include "engine/mam/MamStorage.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathContainment.h"

namespace lorimo::mam {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS maid_to_info( maid TEXT NOT NULL, type TEXT NOT NULL, info TEXT, PRIMARY KEY "
    "(maid, type));";

// One prepared statement, finalized when it goes out of scope; failures are logged under the
// operation's name.
class Statement {
public:
    Statement(sqlite3* db, const char* operation, const char* sql) : db_(db), operation_(operation) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        code_ = rc;
        if (rc != SQLITE_OK) {
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite3_prepare_v2 failed: %s", operation, sqlite3_errstr(rc));
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite_error: %s", operation, sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() {
        if (!stmt_)
            return;
        const int rc = sqlite3_finalize(stmt_);
        if (rc != SQLITE_OK)
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite3_finalize failed: %s", operation_, sqlite3_errstr(rc));
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    // The result code of the latest prepare or step.
    int Code() const { return code_; }
    sqlite3_stmt* Get() const { return stmt_; }

    // The text must outlive the statement (SQLite takes no copy).
    bool BindText(int index, const std::string& text) {
        const int rc = sqlite3_bind_text(stmt_, index, text.c_str(), -1, SQLITE_STATIC);
        if (rc != SQLITE_OK) {
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite3_bind_text failed: %s", operation_, sqlite3_errstr(rc));
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite_error: %s", operation_, sqlite3_errmsg(db_));
            return false;
        }
        return true;
    }
    // The step's code; one that is neither of the expected ones is logged.
    int Step(int expected, int alsoExpected = -1) {
        const int rc = sqlite3_step(stmt_);
        code_ = rc;
        if (rc != expected && rc != alsoExpected)
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite3_step failed: %s", operation_, sqlite3_errstr(rc));
        return rc;
    }

private:
    sqlite3* db_;
    const char* operation_;
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

bool Execute(sqlite3* db, const char* operation, const char* sql, int (*callback)(void*, int, char**, char**) = nullptr,
             void* context = nullptr) {
    const int rc = sqlite3_exec(db, sql, callback, context, nullptr);
    if (rc != SQLITE_OK) {
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite3_exec failed: %s", operation, sqlite3_errstr(rc));
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: sqlite_error: %s", operation, sqlite3_errmsg(db));
        return false;
    }
    return true;
}

}  // namespace

const char* AssetRegistryErrorName(AssetRegistryError error) {
    switch (error) {
        case kNoError: return "kNoError";
        case kDBOpenError: return "kDBOpenError";
        case kDBInvalidApplicationID: return "kDBInvalidApplicationID";
        case kDBInvalidVersion: return "kDBInvalidVersion";
    }
    return "";
}

SQLiteAssetRegistry::~SQLiteAssetRegistry() {
    // The owner closes the registry; a connection still open here is not leaked either.
    Close();
}

AssetRegistryError SQLiteAssetRegistry::Init(const Path& directory) {
    Close();
    FileSystem& fs = GetFileSystem();
    fs.CreateDirectory(directory);
    directory_ = fs.GetFullPath(directory);
    Path file = directory;
    file.Append(kAssetRegistryFileName);
    const std::string dbPath = fs.GetFullPath(fs.ResolvePath(file));
    const bool existed = fs.Exists(Path(PathLocation::NONE, dbPath));
    if (existed)
        LogFormat(LOG_INFO, "SQLiteAssetRegistry::Init: Loading existing DB at %s", dbPath);
    else
        LogFormat(LOG_INFO, "SQLiteAssetRegistry::Init: Creating new DB at %s", dbPath);

    const int rc = sqlite3_open_v2(dbPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::Init: sqlite3_open failed: %s", sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        return kDBOpenError;
    }
    // Another connection (a second window, a snapshot being taken) may hold the file's lock for a
    // moment: statements wait for it this long before they give up with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    if (!existed) {
        CreateTable();
        return kNoError;
    }
    int code = SQLITE_OK;
    if (!VerifyApplicationID(code)) {
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            // A registry of ours that someone else holds locked is no foreign file: it stays as it
            // is, and this connection is given up.
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::Init: the database is locked by another connection: %s",
                      dbPath);
            Close();
            return kDBOpenError;
        }
        if (code == SQLITE_NOTADB)
            LogFormat(LOG_ERROR, "SQLiteAssetRegistry::Init: the file is not a database: %s", dbPath);
        return kDBInvalidApplicationID;
    }
    const int32_t version = GetDBVersion();
    if (version == kAssetRegistryVersion || UpdateDBSchema(version))
        return kNoError;
    LogFormat(LOG_ERROR, "SQLiteAssetRegistry::Init: Invalid user version: %d, expected: %d", version,
              kAssetRegistryVersion);
    return kDBInvalidVersion;
}

void SQLiteAssetRegistry::Close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void SQLiteAssetRegistry::SetBusyTimeout(int32_t milliseconds) {
    busyTimeoutMs_ = milliseconds < 0 ? 0 : milliseconds;
    if (db_)
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

bool SQLiteAssetRegistry::VerifyApplicationID(int& code) {
    Statement statement(db_, "VerifyApplicationID", "PRAGMA application_id;");
    const bool row = statement.Ok() && statement.Step(SQLITE_ROW) == SQLITE_ROW;
    code = statement.Code();
    if (!row)
        return false;
    const int32_t id = sqlite3_column_int(statement.Get(), 0);
    if (id != kAssetRegistryApplicationID) {
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::VerifyApplicationID: Invalid application ID: %x, expected: %x",
                  static_cast<uint32_t>(id), static_cast<uint32_t>(kAssetRegistryApplicationID));
        return false;
    }
    return true;
}

int32_t SQLiteAssetRegistry::GetDBVersion() {
    Statement statement(db_, "GetDBVersion", "PRAGMA user_version;");
    if (!statement.Ok() || statement.Step(SQLITE_ROW) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int(statement.Get(), 0);
}

bool SQLiteAssetRegistry::UpdateDBSchema(int32_t fromVersion) {
    if (fromVersion != 1)
        return false;
    LogFormat(LOG_INFO, "SQLiteAssetRegistry::UpdateDBSchema: Updating DB tables from user_version %d to %d", 1,
              kAssetRegistryVersion);
    if (!DropTable())
        return false;
    CreateTable();
    return true;
}

void SQLiteAssetRegistry::CreateTable() {
    const std::string pragmas = "PRAGMA application_id = " + std::to_string(kAssetRegistryApplicationID) +
                                ";PRAGMA user_version = " + std::to_string(kAssetRegistryVersion) + ";";
    if (!Execute(db_, "CreateTable", pragmas.c_str()))
        return;
    Execute(db_, "CreateTable", kCreateTable);
}

bool SQLiteAssetRegistry::DropTable() {
    return Execute(db_, "DropTable", "DROP TABLE IF EXISTS maid_to_info");
}

bool SQLiteAssetRegistry::FilesStayInCache(const std::string& maid, const AssetInfo& info) const {
    if (info.type != kAssetTypeVIG)
        return true;
    const std::string prefix = maid + "/";
    for (const AssetFileInfo& file : static_cast<const VIGAssetInfo&>(info).fileInfoList) {
        const std::string& path = file.path;
        bool shaped = path.size() > prefix.size() + 4 && path.compare(0, prefix.size(), prefix) == 0 &&
                      path.compare(path.size() - 4, 4, ".vig") == 0;
        for (size_t i = prefix.size(); shaped && i < path.size() - 4; ++i)
            shaped = path[i] >= '0' && path[i] <= '9';
        std::string joined;
        if (!shaped || !IsSafeRelativeName(path) || !JoinWithinFolder(directory_, path, joined))
            return false;
    }
    return true;
}

std::unique_ptr<AssetInfo> SQLiteAssetRegistry::ReadRow(const char* operation, const std::string& maid,
                                                        bool& outside) {
    outside = false;
    std::unique_ptr<AssetInfo> info;
    Statement statement(db_, operation, "SELECT info FROM maid_to_info WHERE maid = ?");
    if (!statement.Ok() || !statement.BindText(1, maid))
        return nullptr;
    if (statement.Step(SQLITE_ROW, SQLITE_DONE) != SQLITE_ROW)
        return nullptr;  // no row is no failure
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.Get(), 0));
    const int length = sqlite3_column_bytes(statement.Get(), 0);
    const std::string stored = text ? std::string(text, static_cast<size_t>(length)) : std::string();
    if (!DeserializeFromString(stored, info)) {
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: failed deserializing row", operation);
        return nullptr;
    }
    if (!FilesStayInCache(maid, *info)) {
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: stored file outside the cache for %s", operation, maid);
        outside = true;
        return nullptr;
    }
    if (!IsWithinAssetBounds(*info)) {
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::%s: stored information out of bounds for %s", operation, maid);
        return nullptr;
    }
    return info;
}

bool SQLiteAssetRegistry::ContainsAssetInfo(const std::string& maid) {
    bool found = false;
    {
        Statement statement(db_, "ContainsAssetInfo",
                            "SELECT EXISTS(SELECT 1 FROM maid_to_info WHERE maid = ? LIMIT 1);");
        if (!statement.Ok() || !statement.BindText(1, maid) || statement.Step(SQLITE_ROW) != SQLITE_ROW)
            return false;
        found = sqlite3_column_int(statement.Get(), 0) != 0;
    }
    if (!found)
        return false;
    // A row that does not read back counts as missing: the asset is asked of the service again and
    // its answer replaces the row.
    bool outside = false;
    return ReadRow("ContainsAssetInfo", maid, outside) != nullptr;
}

std::unique_ptr<AssetInfo> SQLiteAssetRegistry::GetAssetInfo(const std::string& maid) {
    bool outside = false;
    return ReadRow("GetAssetInfo", maid, outside);
}

bool SQLiteAssetRegistry::InsertAssetInfo(const std::string& maid, const AssetInfo& info) {
    // Bound texts are not copied: they are declared first so that they outlive the statement.
    std::string typeName;
    std::string text;
    Statement statement(db_, "InsertAssetInfo", "INSERT OR REPLACE INTO maid_to_info VALUES(?, ?, ?)");
    const bool written = statement.Ok() && statement.BindText(1, maid) && SerializeToString(info.type, typeName) &&
                         statement.BindText(2, typeName) && SerializeToString(info, text) &&
                         statement.BindText(3, text) && statement.Step(SQLITE_DONE) == SQLITE_DONE;
    if (!written)
        LogFormat(LOG_ERROR, "SQLiteAssetRegistry::InsertAssetInfo: the row of %s was not written", maid);
    return written;
}

std::vector<std::string> SQLiteAssetRegistry::GetAssetIds() {
    std::vector<std::string> ids;
    auto collect = [](void* context, int columns, char** values, char**) -> int {
        if (columns > 0 && values[0])
            static_cast<std::vector<std::string>*>(context)->emplace_back(values[0]);
        return 0;
    };
    Execute(db_, "GetAssetIds", "SELECT DISTINCT maid FROM maid_to_info", collect, &ids);
    return ids;
}

}  // namespace lorimo::mam
