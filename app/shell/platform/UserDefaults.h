#pragma once

// The application's user defaults: small settings kept as one JSON object per file under
// $XDG_CONFIG_HOME/lorimo-video/ ("user-defaults.json" for the standard defaults, "<suite>.json"
// for a named suite such as the one shared with the assistant). Every change rewrites the file
// through an exclusive temporary file renamed over it, so a crash mid-write leaves the old file.
// Reads see changes another process made to the file. A value of the wrong type reads as absent;
// a torn or unreadable file reads as empty and is replaced by the next write.

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lorimo::shell {

class UserDefaultsProtocol {
public:
    virtual ~UserDefaultsProtocol() = default;
    // Stores a value under a key; an absent value removes the key.
    virtual void set(const std::string& key, const std::optional<Json::Value>& value) = 0;
    virtual void removeObject(const std::string& key) = 0;
    // Any value stored under the key.
    virtual std::optional<Json::Value> object(const std::string& key) = 0;
    // The value when it is an array.
    virtual std::optional<Json::Value> array(const std::string& key) = 0;
    // The value when it is a Boolean; absent or another type reads false.
    virtual bool boolForKey(const std::string& key) = 0;
    virtual std::optional<std::string> string(const std::string& key) = 0;
    virtual std::optional<int64_t> integer(const std::string& key) = 0;
    virtual std::optional<double> number(const std::string& key) = 0;
};

class UserDefaults final : public UserDefaultsProtocol {
public:
    // The suite "com.lorimo.Quendra.SharedUserDefaults" the application shares with the assistant.
    static constexpr const char* kSharedSuiteName = "com.lorimo.Quendra.SharedUserDefaults";

    // The defaults stored in a file of the given path (its folder is made, 0700, on first write).
    explicit UserDefaults(std::string filePath);

    // $XDG_CONFIG_HOME/lorimo-video (or ~/.config/lorimo-video).
    static std::string defaultDirectory();
    // The standard defaults in a folder (defaultDirectory() when empty).
    static std::shared_ptr<UserDefaults> standard(const std::string& directory = {});
    // A named suite in a folder; none when the name could reach outside it (empty, ".", "..",
    // or holding a "/").
    static std::shared_ptr<UserDefaults> suite(const std::string& suiteName, const std::string& directory = {});

    void set(const std::string& key, const std::optional<Json::Value>& value) override;
    void removeObject(const std::string& key) override;
    std::optional<Json::Value> object(const std::string& key) override;
    std::optional<Json::Value> array(const std::string& key) override;
    bool boolForKey(const std::string& key) override;
    std::optional<std::string> string(const std::string& key) override;
    std::optional<int64_t> integer(const std::string& key) override;
    std::optional<double> number(const std::string& key) override;

    const std::string& filePath() const { return path_; }
    // Whether the last change reached the file (a failed write keeps the value for this run only).
    bool lastWriteSucceeded() const;

    // Files larger than this read as empty (a settings file is a few kilobytes).
    static constexpr int64_t kMaximumFileSize = 4 * 1024 * 1024;

private:
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    void reloadIfChanged();  // with mutex_ held
    bool write();            // with mutex_ held

    std::string path_;
    mutable std::mutex mutex_;
    Json::Value values_{Json::objectValue};
    std::optional<FileStamp> loaded_;
    bool lastWriteSucceeded_ = true;
};

}  // namespace lorimo::shell
