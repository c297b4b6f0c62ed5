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

class SQLiteAssetRegistry {
public:
    SQLiteAssetRegistry() = default;
    ~SQLiteAssetRegistry();
    SQLiteAssetRegistry(const SQLiteAssetRegistry&) = delete;
    SQLiteAssetRegistry& operator=(const SQLiteAssetRegistry&) = delete;

    // Opens (or creates) the database in the directory, creating the directory when missing. A
    // file of another program or of an unknown version is never rewritten.
    AssetRegistryError Init(const Path& directory);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // False also for a row whose files would lie outside the cache directory: such a row counts
    // as missing.
    bool ContainsAssetInfo(const std::string& maid);
    // Null for a missing or unreadable row, and for a row whose files would lie outside the cache
    // directory (rows may come from a bundle made elsewhere).
    std::unique_ptr<AssetInfo> GetAssetInfo(const std::string& maid);
    void InsertAssetInfo(const std::string& maid, const AssetInfo& info);
    std::vector<std::string> GetAssetIds();

private:
    bool VerifyApplicationID();
    int32_t GetDBVersion();
    bool UpdateDBSchema(int32_t fromVersion);
    void CreateTable();
    bool DropTable();
    std::unique_ptr<AssetInfo> ReadRow(const char* operation, const std::string& maid, bool& outside);
    bool FilesStayInCache(const std::string& maid, const AssetInfo& info) const;

    sqlite3* db_ = nullptr;
    std::string directory_;  // full path of the cache directory, for the containment check
};

}  // namespace lorimo::mam
