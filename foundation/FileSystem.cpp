#include "foundation/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "foundation/FileSystemBackend.h"
#include "foundation/Log.h"

namespace lorimo {
namespace {

constexpr int32_t kMaxChunk = 1 << 30;

int32_t Chunk(uint64_t remaining) {
    return static_cast<int32_t>(remaining < static_cast<uint64_t>(kMaxChunk) ? remaining : kMaxChunk);
}

}  // namespace

FileSystemImpl::FileSystemImpl(std::unique_ptr<IFileSystemBackend> backend) : backend_(std::move(backend)) {}

FileSystemImpl::~FileSystemImpl() = default;

void FileSystemImpl::Init(const FileSystemConfig& config) {
    config_ = config;
    roots_[static_cast<int>(PathLocation::NONE)] = Path(PathLocation::NONE);
    struct Root {
        PathLocation location;
        const std::string& configured;
        std::string (IFileSystemBackend::*fallback)();
    };
    const Root roots[] = {
        {PathLocation::APPROOT, config.appRoot, &IFileSystemBackend::GetAppRootDirectory},
        {PathLocation::RESOURCES, config.resources, &IFileSystemBackend::GetResourcesDirectory},
        {PathLocation::DOCUMENTS, config.documents, &IFileSystemBackend::GetDocumentsDirectory},
        {PathLocation::APPDATA, config.appData, &IFileSystemBackend::GetAppDataDirectory},
        {PathLocation::CACHE, config.cache, &IFileSystemBackend::GetCacheDirectory},
        {PathLocation::TEMPORARY, config.temporary, &IFileSystemBackend::GetTemporaryDirectory},
    };
    for (const Root& r : roots) {
        std::string fallback = ((*backend_).*r.fallback)();
        roots_[static_cast<int>(r.location)] =
            Path(PathLocation::NONE, r.configured.empty() ? fallback : r.configured);
    }
    roots_[static_cast<int>(PathLocation::DEFAULT)] = roots_[static_cast<int>(PathLocation::APPDATA)];
}

FileSystemConfig FileSystemImpl::GetConfig() {
    return config_;
}

Path FileSystemImpl::GetRoot(PathLocation location) {
    int index = static_cast<int>(location);
    if (index < 0 || index >= kPathLocationCount) index = static_cast<int>(PathLocation::DEFAULT);
    return roots_[index];
}

Path FileSystemImpl::ResolvePath(const Path& path) {
    if (path.GetLocation() == PathLocation::NONE) return path;
    Path full = GetRoot(path.GetLocation());
    full.Append(path.Text());
    return full;
}

std::string FileSystemImpl::GetFullPath(const Path& path) {
    return ResolvePath(path).GetString();
}

std::unique_ptr<File> FileSystemImpl::Open(const Path& path, FileMode mode) {
    if (mode == FS_WRITE || mode == FS_APPEND) CreateParentDirectory(path);
    std::string full = GetFullPath(path);
    std::unique_ptr<File> file = path.GetLocation() == PathLocation::RESOURCES
                                     ? backend_->OpenResourceFile(path.Text().c_str(), full.c_str(), mode)
                                     : backend_->OpenFile(full.c_str(), mode);
    if (file && mode == FS_APPEND) file->Seek(0, SEEK_END);
    return file;
}

std::unique_ptr<char[]> FileSystemImpl::ReadFile(const Path& path, int64_t* size) {
    int64_t ignored;
    if (!size) size = &ignored;
    std::unique_ptr<File> file = Open(path, FS_READ);
    if (!file) {
        *size = -1;
        return nullptr;
    }
    *size = file->GetSize();
    if (*size < 0) return nullptr;
    std::unique_ptr<char[]> data(new (std::nothrow) char[static_cast<size_t>(*size) + 1]());
    if (!data) {
        LogFormat(LOG_ERROR, "FileSystemImpl::ReadFile: no memory for %s (%lld bytes)", path,
                  static_cast<long long>(*size));
        return nullptr;
    }
    uint64_t done = 0;
    const uint64_t total = static_cast<uint64_t>(*size);
    while (done < total) {
        int32_t want = Chunk(total - done);
        int32_t got = file->Read(data.get() + done, want);
        if (got <= 0) return nullptr;
        done += static_cast<uint64_t>(got);
    }
    return data;
}

int64_t FileSystemImpl::WriteFile(const Path& path, const void* data, uint64_t size) {
    if (!data) {
        LogMessage(LOG_ERROR, kLogChannel, "FileSystemImpl::WriteFile: NULL buffer");
        return -1;
    }
    CreateParentDirectory(path);
    const std::string full = GetFullPath(path);
    // Created exclusively under an unpredictable name, so that nothing planted beside the target
    // (a symbolic link, a file of someone else's) receives the bytes.
    std::string temporary;
    std::unique_ptr<File> file = backend_->CreateTemporaryFileBeside(full.c_str(), temporary);
    if (!file) {
        LogFormat(LOG_ERROR, "Failed to open %s for writing\n", path);
        return -1;
    }
    auto* stdFile = dynamic_cast<FileStd*>(file.get());
    // The replacement keeps the permissions of the file it replaces (a private file stays private).
    struct stat existing;
    if (stdFile && stat(full.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        stdFile->SetPermissions(existing.st_mode);
    const char* bytes = static_cast<const char*>(data);
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        int32_t want = Chunk(size - done);
        int32_t wrote = file->Write(bytes + done, want);
        if (wrote > 0) done += static_cast<uint64_t>(wrote);
        ok = wrote == want;
    }
    if (ok) {
        if (stdFile)
            ok = stdFile->Sync();
        else
            file->Flush();
    }
    file.reset();
    if (ok) ok = backend_->Move(temporary.c_str(), full.c_str());
    if (!ok) {
        backend_->Delete(temporary.c_str());
        LogFormat(LOG_ERROR, "FileSystemImpl::WriteFile: could not write %s (%llu of %llu bytes)", path,
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(size));
        return -1;
    }
    return static_cast<int64_t>(size);
}

std::vector<DirectoryEntry> FileSystemImpl::ListDirectory(const Path& path) {
    return backend_->ListDirectory(GetFullPath(path).c_str());
}

int64_t FileSystemImpl::GetFileSize(const Path& path) {
    return backend_->GetFileSize(GetFullPath(path).c_str());
}

int64_t FileSystemImpl::GetModificationTime(const Path& path) {
    return backend_->GetModificationTime(GetFullPath(path).c_str());
}

void FileSystemImpl::SetDefaultRoot(const Path& path) {
    Path resolved = ResolvePath(path);
    if (!resolved.IsEmpty()) roots_[static_cast<int>(PathLocation::DEFAULT)] = resolved;
}

bool FileSystemImpl::CreateDirectory(const Path& path) {
    std::string full = GetFullPath(path);
    if (full.empty()) return false;
    if (!Exists(path)) {
        const size_t r = GetPathRoot(full).size();
        for (size_t i = r + 1; i < full.size(); ++i) {
            if (!IsPathSeparator(full[i])) continue;
            full[i] = '/';
            if (!backend_->CreateDirectory(full.substr(0, i).c_str())) return false;
        }
    }
    return backend_->CreateDirectory(full.c_str());
}

bool FileSystemImpl::CreateParentDirectory(const Path& path) {
    return CreateDirectory(path.GetParent());
}

bool FileSystemImpl::Exists(const Path& path) {
    return backend_->Exists(GetFullPath(path).c_str());
}

bool FileSystemImpl::Delete(const Path& path) {
    return backend_->Delete(GetFullPath(path).c_str());
}

bool FileSystemImpl::Copy(const Path& from, const Path& to) {
    return backend_->Copy(GetFullPath(from).c_str(), GetFullPath(to).c_str());
}

bool FileSystemImpl::Move(const Path& from, const Path& to) {
    return backend_->Move(GetFullPath(from).c_str(), GetFullPath(to).c_str());
}

Path FileSystemImpl::GetHomeDirectory() {
    std::string home = backend_->GetHomeDirectory();
    if (home.empty()) return Path(PathLocation::DEFAULT);
    return Path(PathLocation::NONE, home);
}

std::unique_ptr<IFileSystemBackend> FileSystemImpl::SetBackend(std::unique_ptr<IFileSystemBackend> backend) {
    backend_.swap(backend);
    return backend;
}

namespace {

FileSystemImpl& Instance() {
    static FileSystemImpl fileSystem(CreatePlatformFileSystemBackend());
    return fileSystem;
}
// Made during static initialisation, before any engine code runs.
[[maybe_unused]] const bool kFileSystemReady = (Instance(), true);

}  // namespace

FileSystem& GetFileSystem() {
    return Instance();
}

FileSystemConfig GetDefaultFileSystemConfig() {
    IFileSystemBackend& b = Instance().Backend();
    FileSystemConfig config;
    config.appRoot = b.GetAppRootDirectory();
    config.resources = b.GetResourcesDirectory();
    config.documents = b.GetDocumentsDirectory();
    config.appData = b.GetAppDataDirectory();
    config.cache = b.GetCacheDirectory();
    config.temporary = b.GetTemporaryDirectory();
    return config;
}

}  // namespace lorimo
