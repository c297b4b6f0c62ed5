#include "foundation/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/linux/LinuxFileSystemBackend.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

using namespace lorimo;
using L = PathLocation;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// Sets environment variables for one test and puts the old values back.
class EnvOverride {
public:
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvOverride() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A file on a disk that fills up after a few bytes: later writes store only part of their data.
class FullDiskFile : public File {
public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t size) override {
        const int32_t stored = std::min(size, room_);
        room_ -= stored;
        written_ += stored;
        return stored;
    }
    int64_t GetSize() override { return written_; }
    int64_t Tell() override { return written_; }
    int64_t Seek(int64_t, int32_t) override { return written_; }
    void Flush() override {}

private:
    int32_t room_ = 2;
    int64_t written_ = 0;
};

// Writes to temporary files go to a full disk, and resources come from a folder of the test.
class TestBackend : public LinuxFileSystemBackend {
public:
    bool diskFull = false;
    std::string resources;
    std::vector<std::string> temporaryNames;
    std::unique_ptr<File> CreateTemporaryFileBeside(const char* finalPath, std::string& tempPath) override {
        // The temporary file is created for real, so that the test sees whether it is cleaned up.
        std::unique_ptr<File> file = LinuxFileSystemBackend::CreateTemporaryFileBeside(finalPath, tempPath);
        if (file) temporaryNames.push_back(tempPath);
        if (file && diskFull) return std::make_unique<FullDiskFile>();
        return file;
    }
    std::string GetResourcesDirectory() override { return resources; }
};

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path();
        auto backend = std::make_unique<TestBackend>();
        backend_ = backend.get();
        backend_->resources = root_ + "/res";
        fs_ = std::make_unique<FileSystemImpl>(std::move(backend));
        config_.appRoot = root_ + "/approot/";
        config_.resources = root_ + "/res";
        config_.documents = root_ + "/docs";
        config_.appData = root_ + "/data";
        config_.cache = root_ + "/cache";
        config_.temporary = root_ + "/tmp";
        fs_->Init(config_);
    }

    std::vector<std::string> Names(const Path& dir) {
        std::vector<std::string> names;
        for (const DirectoryEntry& e : fs_->ListDirectory(dir)) names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir_;
    std::string root_;
    TestBackend* backend_ = nullptr;
    std::unique_ptr<FileSystemImpl> fs_;
    FileSystemConfig config_;
};

}  // namespace

TEST(FileSystemRoots, BeforeInitEveryPathIsItsOwnText) {
    FileSystemImpl fileSystem(std::make_unique<LinuxFileSystemBackend>());
    EXPECT_EQ(fileSystem.GetFullPath(Path(L::DOCUMENTS, "a/b")), "a/b");
    EXPECT_EQ(fileSystem.GetRoot(L::CACHE), Path(L::DEFAULT));
}

TEST_F(FileSystemTest, LocationsResolveAgainstTheirRoots) {
    struct Case {
        Path path;
        std::string full;
    };
    const Case cases[] = {
        {Path(L::DOCUMENTS, "a/b"), root_ + "/docs/a/b"},
        {Path(L::CACHE, ""), root_ + "/cache"},
        {Path(L::APPROOT, "x"), root_ + "/approot/x"},
        {Path(L::RESOURCES, "r.png"), root_ + "/res/r.png"},
        {Path(L::APPDATA, "/lead"), root_ + "/data/lead"},
        {Path(L::DEFAULT, "d"), root_ + "/data/d"},
        {Path(L::TEMPORARY, "t"), root_ + "/tmp/t"},
        {Path(L::NONE, "/abs/x"), "/abs/x"},
        {Path(L::NONE, "rel/x"), "rel/x"},
        {Path(L::WORKERFS, "w/x"), "w/x"},
        {Path(static_cast<L>(9), "n"), root_ + "/data/n"},
    };
    for (const Case& c : cases) EXPECT_EQ(fs_->GetFullPath(c.path), c.full) << c.path;
    EXPECT_EQ(fs_->GetRoot(L::DEFAULT), fs_->GetRoot(L::APPDATA));
    EXPECT_EQ(fs_->GetRoot(static_cast<L>(9)), fs_->GetRoot(L::DEFAULT));
    EXPECT_EQ(fs_->GetRoot(L::APPROOT), Path(L::NONE, root_ + "/approot"));
    EXPECT_EQ(fs_->ResolvePath(Path(L::CACHE, "c")).GetLocation(), L::NONE);
    EXPECT_EQ(fs_->GetConfig().documents, config_.documents);

    fs_->SetDefaultRoot(Path(L::CACHE, "moved"));
    EXPECT_EQ(fs_->GetFullPath(Path(L::DEFAULT, "d")), root_ + "/cache/moved/d");
    fs_->SetDefaultRoot(Path(L::NONE, ""));
    EXPECT_EQ(fs_->GetFullPath(Path(L::DEFAULT, "d")), root_ + "/cache/moved/d");
}

TEST_F(FileSystemTest, BackendDefaultsFollowXdgDirectories) {
    EnvOverride env;
    env.Set("HOME", root_ + "/home");
    env.Set("XDG_DATA_HOME", root_ + "/xdata");
    env.Set("XDG_CACHE_HOME", std::nullopt);
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    env.Set("XDG_DOCUMENTS_DIR", std::nullopt);
    env.Set("TMPDIR", root_ + "/t/");
    LinuxFileSystemBackend backend;
    EXPECT_EQ(backend.GetAppDataDirectory(), root_ + "/xdata/lorimo-video");
    EXPECT_EQ(backend.GetCacheDirectory(), root_ + "/home/.cache/lorimo-video");
    EXPECT_EQ(backend.GetAppRootDirectory(), root_ + "/home/.cache/lorimo-video/");
    EXPECT_EQ(backend.GetDocumentsDirectory(), root_ + "/home/Documents");
    EXPECT_EQ(backend.GetHomeDirectory(), root_ + "/home");
    EXPECT_EQ(fs::path(backend.GetResourcesDirectory()).filename(), "lorimo-video");

    fs::create_directories(root_ + "/home/.config");
    WriteAll(root_ + "/home/.config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(backend.GetDocumentsDirectory(), root_ + "/home/Dokumente");
    env.Set("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(backend.GetCacheDirectory(), root_ + "/home/.cache/lorimo-video");

    // An empty configuration takes the backend's directories, normalised.
    FileSystemImpl fileSystem(std::make_unique<LinuxFileSystemBackend>());
    fileSystem.Init(FileSystemConfig{});
    EXPECT_EQ(fileSystem.GetFullPath(Path(L::APPROOT, "")), root_ + "/home/.cache/lorimo-video");
    EXPECT_EQ(fileSystem.GetFullPath(Path(L::TEMPORARY, "x")), root_ + "/t/x");
    EXPECT_EQ(fileSystem.GetHomeDirectory(), Path(L::NONE, root_ + "/home"));
}

TEST_F(FileSystemTest, WriteAndReadWholeFiles) {
    test::LogCapture log;
    const Path file(L::DOCUMENTS, "deep/er/f.txt");
    EXPECT_EQ(fs_->WriteFile(file, "hello", 5), 5);
    EXPECT_EQ(ReadAll(root_ + "/docs/deep/er/f.txt"), "hello");
    EXPECT_EQ(fs_->WriteFile(file, "hi", 2), 2);
    int64_t size = 0;
    std::unique_ptr<char[]> data = fs_->ReadFile(file, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 2);
    EXPECT_STREQ(data.get(), "hi");
    // No temporary file stays behind.
    EXPECT_EQ(Names(Path(L::DOCUMENTS, "deep/er")), (std::vector<std::string>{".", "..", "f.txt"}));

    EXPECT_EQ(fs_->ReadFile(Path(L::DOCUMENTS, "missing"), &size), nullptr);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(fs_->WriteFile(Path(L::DOCUMENTS, "empty"), "", 0), 0);
    data = fs_->ReadFile(Path(L::DOCUMENTS, "empty"), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data[0], '\0');

    // A replaced file keeps its permissions.
    chmod((root_ + "/docs/deep/er/f.txt").c_str(), 0600);
    EXPECT_EQ(fs_->WriteFile(file, "secret", 6), 6);
    EXPECT_EQ(fs::status(root_ + "/docs/deep/er/f.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A directory is not a file.
    EXPECT_EQ(fs_->Open(Path(L::DOCUMENTS, "deep"), FS_READ), nullptr);
    EXPECT_EQ(fs_->ReadFile(Path(L::DOCUMENTS, "deep"), &size), nullptr);
    EXPECT_EQ(size, -1);

    EXPECT_EQ(fs_->WriteFile(file, nullptr, 3), -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"FileSystemImpl::WriteFile: NULL buffer"}));
    EXPECT_EQ(fs_->GetFileSize(file), 6);
    EXPECT_GT(fs_->GetModificationTime(file), 1600000000);
    EXPECT_EQ(fs_->GetFileSize(Path(L::DOCUMENTS, "missing")), -1);
    EXPECT_EQ(fs_->GetModificationTime(Path(L::DOCUMENTS, "missing")), -1);
}

TEST_F(FileSystemTest, PlantedLinksBesideTheTargetAreNeverFollowed) {
    const Path file(L::DOCUMENTS, "shared/doc.json");
    const std::string full = root_ + "/docs/shared/doc.json";
    ASSERT_EQ(fs_->WriteFile(file, "v1", 2), 2);
    const std::string victim = root_ + "/victim";
    test::TempDir::Write(victim, "precious");
    // Links at every name an earlier, predictable scheme would have picked for this process.
    for (int n = 0; n <= 64; ++n)
        fs::create_symlink(victim, full + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(n));

    backend_->temporaryNames.clear();
    for (int i = 0; i < 8; ++i) ASSERT_EQ(fs_->WriteFile(file, "v2", 2), 2);
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_EQ(ReadAll(full), "v2");
    EXPECT_FALSE(fs::is_symlink(full));
    // Every temporary name was fresh, and none of them was left behind.
    ASSERT_EQ(backend_->temporaryNames.size(), 8u);
    for (const std::string& name : backend_->temporaryNames) {
        EXPECT_EQ(name.rfind(full + ".tmp-", 0), 0u) << name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
    }
}

TEST_F(FileSystemTest, FailedWriteLeavesTheOldFileIntact) {
    test::LogCapture log;
    const Path file(L::APPDATA, "doc.json");
    ASSERT_EQ(fs_->WriteFile(file, "old contents", 12), 12);
    backend_->diskFull = true;
    // Both a small and a large write are cut short by the full disk.
    const std::string big(1 << 20, 'x');
    EXPECT_EQ(fs_->WriteFile(file, "new", 3), -1);
    EXPECT_EQ(fs_->WriteFile(file, big.data(), big.size()), -1);
    EXPECT_EQ(ReadAll(root_ + "/data/doc.json"), "old contents");
    EXPECT_EQ(Names(Path(L::APPDATA, "")), (std::vector<std::string>{".", "..", "doc.json"}));
    EXPECT_EQ(log.size(), 2u);
    backend_->diskFull = false;

    // A target that cannot be replaced (a directory) is a failure, and no temporary file stays.
    fs::create_directories(root_ + "/data/dir/inner");
    EXPECT_EQ(fs_->WriteFile(Path(L::APPDATA, "dir"), "x", 1), -1);
    EXPECT_EQ(Names(Path(L::APPDATA, "")), (std::vector<std::string>{".", "..", "dir", "doc.json"}));

    // A parent that is a file cannot be opened; the message names the path.
    log.clear();
    EXPECT_EQ(fs_->WriteFile(Path(L::APPDATA, "doc.json/child"), "x", 1), -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Failed to open $APPDATA/doc.json/child for writing\n"}));
}

TEST_F(FileSystemTest, OpenModes) {
    const Path file(L::CACHE, "sub/ten.bin");
    {
        auto f = fs_->Open(file, FS_WRITE);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Write("0123456789", 10), 10);
    }
    auto f = fs_->Open(file, FS_APPEND);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Tell(), 10);
    EXPECT_EQ(f->Write("ab", 2), 2);
    f->Flush();
    EXPECT_EQ(f->GetSize(), 12);
    f = fs_->Open(file, FS_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Seek(4, SEEK_SET), 4);
    char buffer[16] = {};
    EXPECT_EQ(f->Read(buffer, 16), 8);
    EXPECT_STREQ(buffer, "456789ab");
    EXPECT_EQ(f->Seek(-3, SEEK_END), 9);
    EXPECT_EQ(fs_->Open(Path(L::CACHE, "nothing"), FS_READ), nullptr);
    EXPECT_EQ(FileStd::Open(root_ + "/cache/sub/ten.bin", static_cast<FileMode>(3)), nullptr);

    std::ostringstream os;
    os << FS_READ << ' ' << FS_WRITE << ' ' << FS_APPEND << ' ' << static_cast<FileMode>(7);
    EXPECT_EQ(os.str(), "FS_READ FS_WRITE FS_APPEND FS_UNKNOWN");
}

TEST_F(FileSystemTest, DirectoriesCopyMoveAndDelete) {
    EXPECT_TRUE(fs_->CreateDirectory(Path(L::DOCUMENTS, "a/b/c")));
    EXPECT_TRUE(fs_->CreateDirectory(Path(L::DOCUMENTS, "a/b/c")));
    EXPECT_TRUE(fs::is_directory(root_ + "/docs/a/b/c"));
    EXPECT_FALSE(fs_->CreateDirectory(Path(L::NONE, "")));
    ASSERT_EQ(fs_->WriteFile(Path(L::DOCUMENTS, "a/f"), "data", 4), 4);
    ASSERT_EQ(fs_->WriteFile(Path(L::DOCUMENTS, "a/b/g"), "more", 4), 4);
    ASSERT_EQ(symlink("f", (root_ + "/docs/a/link").c_str()), 0);
    chmod((root_ + "/docs/a/f").c_str(), 0640);

    std::vector<DirectoryEntry> entries = fs_->ListDirectory(Path(L::DOCUMENTS, "a"));
    std::map<std::string, bool> kinds;
    for (const DirectoryEntry& e : entries) kinds[e.name] = e.isDirectory;
    EXPECT_EQ(kinds, (std::map<std::string, bool>{
                         {".", true}, {"..", true}, {"b", true}, {"f", false}, {"link", false}}));

    // Copies are recursive, keep permissions and links, and never replace a destination.
    ASSERT_TRUE(fs_->CreateDirectory(Path(L::CACHE, "")));
    EXPECT_TRUE(fs_->Copy(Path(L::DOCUMENTS, "a"), Path(L::CACHE, "copy")));
    EXPECT_EQ(ReadAll(root_ + "/cache/copy/b/g"), "more");
    EXPECT_EQ(fs::read_symlink(root_ + "/cache/copy/link"), "f");
    EXPECT_EQ(fs::status(root_ + "/cache/copy/f").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs_->GetModificationTime(Path(L::CACHE, "copy/f")),
              fs_->GetModificationTime(Path(L::DOCUMENTS, "a/f")));
    EXPECT_FALSE(fs_->Copy(Path(L::DOCUMENTS, "a/f"), Path(L::DOCUMENTS, "a/b/g")));
    EXPECT_EQ(ReadAll(root_ + "/docs/a/b/g"), "more");
    EXPECT_FALSE(fs_->Copy(Path(L::DOCUMENTS, "a"), Path(L::DOCUMENTS, "a/b/inside")));
    EXPECT_FALSE(fs::exists(root_ + "/docs/a/b/inside"));
    EXPECT_FALSE(fs_->Copy(Path(L::DOCUMENTS, "none"), Path(L::DOCUMENTS, "x")));
    FileSystemBackendBase* base = backend_;
    EXPECT_TRUE(base->FileSystemBackendBase::Copy((root_ + "/docs/a/f").c_str(), (root_ + "/plain").c_str()));
    EXPECT_EQ(ReadAll(root_ + "/plain"), "data");

    EXPECT_TRUE(fs_->Move(Path(L::DOCUMENTS, "a/f"), Path(L::DOCUMENTS, "moved")));
    EXPECT_FALSE(fs_->Exists(Path(L::DOCUMENTS, "a/f")));
    EXPECT_TRUE(fs_->Exists(Path(L::DOCUMENTS, "moved")));
    EXPECT_FALSE(fs_->Move(Path(L::DOCUMENTS, "a/f"), Path(L::DOCUMENTS, "again")));

    EXPECT_TRUE(fs_->Delete(Path(L::DOCUMENTS, "a")));
    EXPECT_FALSE(fs::exists(root_ + "/docs/a"));
    EXPECT_TRUE(fs::exists(root_ + "/docs/moved"));
    EXPECT_FALSE(fs_->Delete(Path(L::DOCUMENTS, "a")));
}

TEST_F(FileSystemTest, ListingAMissingDirectoryLogs) {
    test::LogCapture log;
    EXPECT_TRUE(fs_->ListDirectory(Path(L::DOCUMENTS, "nope")).empty());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Could not open directory " + root_ + "/docs/nope"}));
}

TEST_F(FileSystemTest, ResourceFiles) {
    test::LogCapture log;
    ASSERT_EQ(fs_->WriteFile(Path(L::RESOURCES, "shaders/a.glsl"), "void main(){}", 13), 13);
    int64_t size = 0;
    auto data = backend_->ReadResourceFile("shaders/a.glsl", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 13);
    EXPECT_STREQ(data.get(), "void main(){}");
    EXPECT_EQ(backend_->ReadResourceFile("missing", &size), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Resource file " + root_ + "/res/missing not found"}));
    auto f = fs_->Open(Path(L::RESOURCES, "shaders/a.glsl"), FS_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetSize(), 13);
}

TEST(MemoryFile, ModesAndSeeking) {
    std::vector<uint8_t> bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    MemoryFile reader(&bytes, FS_READ);
    EXPECT_EQ(reader.Write("x", 1), 0);
    EXPECT_EQ(reader.Seek(-5, SEEK_SET), 0);
    EXPECT_EQ(reader.Seek(100, SEEK_SET), 10);
    EXPECT_EQ(reader.Seek(-4, SEEK_END), 6);
    char buffer[8] = {};
    EXPECT_EQ(reader.Read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "6789");

    MemoryFile appender(&bytes, FS_APPEND);
    EXPECT_EQ(appender.Tell(), 10);
    EXPECT_EQ(appender.Write("ab", 2), 2);
    EXPECT_EQ(bytes.size(), 12u);

    MemoryFile writer(&bytes, FS_WRITE);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(writer.Write("xyz", 3), 3);
    EXPECT_EQ(writer.Seek(1, SEEK_SET), 1);
    EXPECT_EQ(writer.Write("QRST", 4), 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xQRST");
}

TEST(FileSystemGlobal, ExistsFromProgramStart) {
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_EQ(&fileSystem, &GetFileSystem());
    EXPECT_NE(dynamic_cast<FileSystemImpl*>(&fileSystem), nullptr);
    FileSystemConfig config = GetDefaultFileSystemConfig();
    EXPECT_EQ(fs::path(config.appData).filename(), "lorimo-video");
    EXPECT_EQ(config.appRoot, config.cache + "/");
}
