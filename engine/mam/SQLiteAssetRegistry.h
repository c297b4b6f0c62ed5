#pragma once
// The media asset manager's persistent memory of assets the service reported ready: one SQLite
// database, "assetRegistry.db", in the cache directory, mapping a media asset id to the text of a
// "Mam" document.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/mam/AssetInfo.h"
#include "foundation/Path.h"

struct sqlite3;

namespace lorimo::mam {

enum AssetRegistryError : int32_t {
    kNoError = 0,
    kDBOpenError = 1,
    kDBInvalidApplicationID = 2,
    kDBInvalidVersion = 3,
};

// The value's name; an empty text for a value outside the table.
const char* AssetRegistryErrorName(AssetRegistryError error);

inline constexpr const char* kAssetRegistryFileName = "assetRegistry.db";
inline constexpr int32_t kAssetRegistryApplicationID = 1296912204;  // "LOMM"
inline constexpr int32_t kAssetRegistryVersion = 2;
// How long a statement waits for another connection's lock by default.
inline constexpr int32_t kAssetRegistryBusyTimeoutMs = 2000;

class SQLiteAssetRegistry {
public:
    SQLiteAssetRegistry() = default;
    ~SQLiteAssetRegistry();
    SQLiteAssetRegistry(const SQLiteAssetRegistry&) = delete;
    SQLiteAssetRegistry& operator=(const SQLiteAssetRegistry&) = delete;

    // Opens (or creates) the database in the directory, creating the directory when missing. A
    // file of another program or of an unknown version is never rewritten. A registry that another
    // connection keeps locked past the busy time-out gives kDBOpenError (closed), not a foreign file.
    AssetRegistryError Init(const Path& directory);
    // How long a statement waits for another connection's lock before it fails; also applies to an
    // open connection.
    void SetBusyTimeout(int32_t milliseconds);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // Rows may come from a bundle made elsewhere: one that does not read back (unreadable text,
    // files that would lie outside the cache directory, sizes or file counts out of bounds) counts
    // as missing, for both.
    bool ContainsAssetInfo(const std::string& maid);
    std::unique_ptr<AssetInfo> GetAssetInfo(const std::string& maid);
    // False, after an ERROR line, when the row could not be written (a lock held past the busy
    // time-out, a closed registry, a full disk).
    bool InsertAssetInfo(const std::string& maid, const AssetInfo& info);
    std::vector<std::string> GetAssetIds();

private:
    // code: the SQLite result that ended the check (SQLITE_BUSY when locked, SQLITE_NOTADB).
    bool VerifyApplicationID(int& code);
    int32_t GetDBVersion();
    bool UpdateDBSchema(int32_t fromVersion);
    void CreateTable();
    bool DropTable();
    std::unique_ptr<AssetInfo> ReadRow(const char* operation, const std::string& maid, bool& outside);
    bool FilesStayInCache(const std::string& maid, const AssetInfo& info) const;

    sqlite3* db_ = nullptr;
    int32_t busyTimeoutMs_ = kAssetRegistryBusyTimeoutMs;
    std::string directory_;  // full path of the cache directory, for the containment check
};

}  // namespace lorimo::mam
