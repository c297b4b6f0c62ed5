#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "foundation/ExclusiveTempFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathContainment.h"
#include "foundation/Zip.h"

namespace lorimo {

namespace {

constexpr size_t kChunk = 65536;
constexpr uint32_t kDosDirectoryAttribute = 0x10;

// A member as the archive describes it.
struct Member {
    std::string name;
    bool isDirectory = false;
    bool isSymlink = false;
    uint64_t size = 0;  // declared uncompressed size
};

// Read-only archive handle, ended when it goes out of scope.
class Archive {
public:
    Archive() = default;
    ~Archive() {
        if (za_) zip_discard(za_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool Open(const std::string& full) {
        int error = 0;
        za_ = zip_open(full.c_str(), ZIP_RDONLY, &error);
        if (za_ == nullptr) LogFormat(LOG_ERROR, "Error reading zip file %s", full);
        return za_ != nullptr;
    }
    zip_t* get() const { return za_; }

private:
    zip_t* za_ = nullptr;
};

bool StatMember(zip_t* za, zip_uint64_t index, Member& member) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || st.name == nullptr)
        return false;
    member.name = st.name;
    member.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) attributes = 0;
    member.isDirectory =
        (!member.name.empty() && member.name.back() == '/') || (attributes & kDosDirectoryAttribute) != 0;
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    member.isSymlink = opsys == ZIP_OPSYS_UNIX && S_ISLNK(mode);
    return true;
}

bool ListMembers(zip_t* za, const std::string& archiveFull, std::vector<Member>& out) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<Member> members;
    for (zip_int64_t i = 0; i < count; ++i) {
        Member m;
        if (!StatMember(za, static_cast<zip_uint64_t>(i), m)) {
            LogFormat(LOG_ERROR, "Error reading file stat in archive %s", archiveFull);
            return false;
        }
        members.push_back(std::move(m));
    }
    out = std::move(members);
    return true;
}

// Inflates a member and hands its bytes to sink. Never produces more than the declared size, and
// fails unless exactly the declared size arrives intact.
bool ReadMember(zip_t* za, zip_uint64_t index, uint64_t declared,
                const std::function<bool(const uint8_t*, size_t)>& sink) {
    zip_file_t* file = zip_fopen_index(za, index, 0);
    if (file == nullptr) return false;
    std::vector<uint8_t> buffer(kChunk);
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        if (total > declared || !sink(buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (zip_fclose(file) != 0) ok = false;
    return ok && total == declared;
}

std::string DirectoryOf(const std::string& full) {
    const size_t slash = full.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : full.substr(0, slash);
}

// The path itself or its nearest ancestor that exists.
std::string NearestExisting(std::string path) {
    struct stat st;
    while (!path.empty() && stat(path.c_str(), &st) != 0) {
        const std::string up = DirectoryOf(path);
        if (up == path) break;
        path = up;
    }
    return path;
}

}  // namespace

struct ZipReader::Impl {
    Path archive;

    // Extraction of one member. root, when given, is the full path of the directory every byte
    // must stay within (whole extractions); a single extraction goes where its caller says.
    bool Extract(const ZipEntry& entry, const Path& destination, bool throughFileSystem,
                 const std::string* root) const;
    // Checks every member that an extraction to destination would write before anything is
    // written; logs the first refusal.
    bool CheckMembers(const std::vector<Member>& members, const Path& destination,
                      const char* operation) const;
    // The destination directory has to exist before anything below it is checked against it.
    bool CreateRoot(const Path& destination) const {
        if (GetFileSystem().CreateDirectory(destination)) return true;
        LogFormat(LOG_ERROR, "Error creating folder: %s", destination);
        return false;
    }
};

bool ZipReader::Impl::Extract(const ZipEntry& entry, const Path& destination, bool throughFileSystem,
                              const std::string* root) const {
    FileSystem& fs = GetFileSystem();
    Archive za;
    if (!za.Open(fs.GetFullPath(archive))) return false;

    const std::string name = entry.name.GetString() + (entry.isDirectory ? "/" : "");
    const zip_int64_t index = zip_name_locate(za.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        LogFormat(LOG_ERROR, "File %s can not be found in archive", name);
        return false;
    }
    Member member;
    if (!StatMember(za.get(), static_cast<zip_uint64_t>(index), member)) {
        LogFormat(LOG_ERROR, "Could not read stat for file %s", name);
        return false;
    }
    if (member.isSymlink) {
        LogFormat(LOG_ERROR, "ZipReader::ExtractEntry: refusing symbolic link %s", name);
        return false;
    }

    const std::string destFull = fs.GetFullPath(destination);
    const Path parent = destination.GetParent();
    const std::string parentFull = fs.GetFullPath(parent);
    if (root) {
        // Textually inside, and no symbolic link already on disk leads the directories out.
        if (!IsPathWithin(*root, destFull) || !PathResolvesWithin(*root, NearestExisting(parentFull))) {
            LogFormat(LOG_ERROR, "ZipReader::ExtractEntry: refusing %s: it would be written outside %s", name,
                      *root);
            return false;
        }
    }
    if (!fs.CreateDirectory(parent)) {
        LogFormat(LOG_ERROR, "Error creating folder: %s", parent);
        return false;
    }
    if (root && !PathResolvesWithin(*root, parentFull)) {
        LogFormat(LOG_ERROR, "ZipReader::ExtractEntry: refusing %s: it would be written outside %s", name,
                  *root);
        return false;
    }
    if (entry.isDirectory) return true;

    const uint64_t limit = GetZipMaxUncompressedSize();
    if (member.size > limit) {
        LogFormat(LOG_ERROR, "ZipReader::ExtractEntry: %s declares %llu bytes, more than the limit of %llu",
                  name, static_cast<unsigned long long>(member.size), static_cast<unsigned long long>(limit));
        return false;
    }

    bool ok;
    if (throughFileSystem) {
        std::vector<uint8_t> bytes;
        bytes.reserve(std::min<uint64_t>(member.size, uint64_t(1) << 20));
        ok = ReadMember(za.get(), static_cast<zip_uint64_t>(index), member.size,
                        [&](const uint8_t* data, size_t n) {
                            bytes.insert(bytes.end(), data, data + n);
                            return true;
                        });
        // A write that stores fewer bytes than the member holds is a failure. An empty member
        // still needs a real buffer: WriteFile refuses a null one.
        static const uint8_t kNothing = 0;
        const uint8_t* data = bytes.empty() ? &kNothing : bytes.data();
        ok = ok && fs.WriteFile(destination, data, bytes.size()) == static_cast<int64_t>(bytes.size());
    } else {
        ExclusiveTempFile file(destFull);
        ok = file.Open() &&
             ReadMember(za.get(), static_cast<zip_uint64_t>(index), member.size,
                        [&](const uint8_t* data, size_t n) { return file.Write(data, n); }) &&
             file.Commit();
    }
    if (!ok) LogFormat(LOG_ERROR, "Error extracting file %s to %s", name, destFull);
    return ok;
}

bool ZipReader::Impl::CheckMembers(const std::vector<Member>& members, const Path& destination,
                                   const char* operation) const {
    FileSystem& fs = GetFileSystem();
    const std::string root = fs.GetFullPath(destination);
    const uint64_t limit = GetZipMaxUncompressedSize();
    uint64_t total = 0;
    for (const Member& m : members) {
        const Path name(PathLocation::DEFAULT, m.name);
        const char* reason = nullptr;
        if (!IsSafeRelativeName(name.GetString()))
            reason = "its name leaves the destination";
        else if (!IsPathWithin(root, fs.GetFullPath(Path(destination).Append(name.GetString()))))
            reason = "it would be written outside the destination";
        else if (m.isSymlink)
            reason = "it is a symbolic link";
        else if (!m.isDirectory && (m.size > limit || (total += m.size) > limit))
            reason = "the archive holds more bytes than the limit";
        if (reason) {
            LogFormat(LOG_ERROR, "ZipReader::%s: refusing %s: member %s: %s", operation,
                      fs.GetFullPath(archive), m.name, reason);
            return false;
        }
    }
    return true;
}

ZipReader::ZipReader(const Path& archive) : impl_(std::make_unique<Impl>()) {
    impl_->archive = archive;
}

ZipReader::~ZipReader() = default;

bool ZipReader::ListEntries(std::vector<ZipEntry>& out) const {
    const std::string full = GetFileSystem().GetFullPath(impl_->archive);
    Archive za;
    if (!za.Open(full)) return false;
    std::vector<Member> members;
    if (!ListMembers(za.get(), full, members)) return false;
    std::vector<ZipEntry> entries;
    entries.reserve(members.size());
    for (const Member& m : members) entries.push_back({m.isDirectory, Path(PathLocation::DEFAULT, m.name)});
    out = std::move(entries);
    return true;
}

bool ZipReader::ExtractEntry(const ZipEntry& entry, const Path& destination, bool throughFileSystem) const {
    return impl_->Extract(entry, destination, throughFileSystem, nullptr);
}

bool ZipReader::ExtractFolder(const std::string& folder, const Path& destination,
                              bool throughFileSystem) const {
    const std::string full = GetFileSystem().GetFullPath(impl_->archive);
    std::vector<Member> members;
    {
        Archive za;
        if (!za.Open(full) || !ListMembers(za.get(), full, members)) return false;
    }
    const std::string prefix = folder + "/";
    std::vector<Member> matched;
    for (Member& m : members) {
        // Compare the normal form, as listed entries carry it.
        if (Path(PathLocation::DEFAULT, m.name).GetString().rfind(prefix, 0) == 0)
            matched.push_back(std::move(m));
    }
    if (matched.empty()) return false;
    if (!impl_->CheckMembers(matched, destination, "ExtractFolder")) return false;
    if (!impl_->CreateRoot(destination)) return false;

    const std::string root = GetFileSystem().GetFullPath(destination);
    bool ok = true;
    for (const Member& m : matched) {
        const ZipEntry entry{m.isDirectory, Path(PathLocation::DEFAULT, m.name)};
        if (!impl_->Extract(entry, Path(destination).Append(entry.name.GetString()), throughFileSystem,
                            &root))
            ok = false;
    }
    return ok;
}

bool ZipReader::ExtractAll(const Path& destination, bool throughFileSystem) const {
    const std::string full = GetFileSystem().GetFullPath(impl_->archive);
    std::vector<Member> members;
    {
        Archive za;
        if (!za.Open(full) || !ListMembers(za.get(), full, members)) return false;
    }
    if (members.empty()) return true;
    if (!impl_->CheckMembers(members, destination, "ExtractAll")) return false;
    if (!impl_->CreateRoot(destination)) return false;

    const std::string root = GetFileSystem().GetFullPath(destination);
    for (const Member& m : members) {
        const ZipEntry entry{m.isDirectory, Path(PathLocation::DEFAULT, m.name)};
        if (!impl_->Extract(entry, Path(destination).Append(entry.name.GetString()), throughFileSystem,
                            &root))
            return false;
    }
    return true;
}

std::unique_ptr<uint8_t[]> ZipReader::ReadEntryData(const ZipEntry& entry, uint64_t& length) const {
    if (entry.isDirectory) return nullptr;
    Archive za;
    if (!za.Open(GetFileSystem().GetFullPath(impl_->archive))) return nullptr;
    const std::string name = entry.name.GetString();
    const zip_int64_t index = zip_name_locate(za.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        LogFormat(LOG_ERROR, "File %s can not be found in archive", name);
        return nullptr;
    }
    Member member;
    if (!StatMember(za.get(), static_cast<zip_uint64_t>(index), member)) {
        LogFormat(LOG_ERROR, "Could not read stat for file %s", name);
        return nullptr;
    }
    const uint64_t limit = GetZipMaxUncompressedSize();
    if (member.size > limit) {
        LogFormat(LOG_ERROR, "ZipReader::ReadEntryData: %s declares %llu bytes, more than the limit of %llu",
                  name, static_cast<unsigned long long>(member.size), static_cast<unsigned long long>(limit));
        return nullptr;
    }
    // Grows with the bytes that really arrive, not with what the archive claims.
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min<uint64_t>(member.size, uint64_t(1) << 20));
    const bool ok = ReadMember(za.get(), static_cast<zip_uint64_t>(index), member.size,
                               [&](const uint8_t* data, size_t n) {
                                   bytes.insert(bytes.end(), data, data + n);
                                   return true;
                               });
    if (!ok) {
        LogFormat(LOG_ERROR, "Error extracting file %s to data buffer", name);
        return nullptr;
    }
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
    length = bytes.size();
    return data;
}

std::string ZipReader::ReadEntry(const ZipEntry& entry) const {
    uint64_t length = 0;
    const std::unique_ptr<uint8_t[]> data = ReadEntryData(entry, length);
    if (!data) return {};
    return std::string(reinterpret_cast<const char*>(data.get()), length);
}

bool ZipReader::Unzip(const Path& archive, const Path& destination, bool throughFileSystem) {
    return ZipReader(archive).ExtractAll(destination, throughFileSystem);
}

}  // namespace lorimo
