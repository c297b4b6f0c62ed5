#include <sys/stat.h>
#include <zip.h>

#include <atomic>
#include <utility>

#include "foundation/ExclusiveTempFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Zip.h"

namespace lorimo {

namespace {

std::atomic<uint64_t> g_maxUncompressedSize{kDefaultZipMaxUncompressedSize};

struct Compression {
    int32_t method;
    uint32_t level;
};

Compression CompressionForLevel(int level) {
    switch (level) {
        case 1:
            return {ZIP_CM_STORE, 0};
        case 2:
            return {ZIP_CM_DEFLATE, 1};
        case 3:
            return {ZIP_CM_DEFLATE, 9};
        default:
            return {ZIP_CM_DEFLATE, 6};
    }
}

// The end-of-central-directory record alone: a valid archive without members. (The zip library
// writes no file at all for an archive without members.)
bool WriteEmptyArchive(const std::string& full) {
    static const unsigned char kEmpty[22] = {'P', 'K', 5, 6};
    ExclusiveTempFile file(full);
    return file.Open() && file.Write(kEmpty, sizeof kEmpty) && file.Commit();
}

bool ParentDirectoryExists(const std::string& full) {
    const size_t slash = full.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetZipMaxUncompressedSize(uint64_t bytes) {
    g_maxUncompressedSize.store(bytes, std::memory_order_relaxed);
}

uint64_t GetZipMaxUncompressedSize() {
    return g_maxUncompressedSize.load(std::memory_order_relaxed);
}

struct ZipWriter::Impl {
    std::vector<std::pair<Path, Path>> files;         // source, entry name
    std::vector<std::pair<std::string, Path>> texts;  // content, entry name
};

ZipWriter::ZipWriter() : impl_(std::make_unique<Impl>()) {}
ZipWriter::~ZipWriter() = default;

void ZipWriter::AddFile(const Path& source, const Path& entryName) {
    impl_->files.emplace_back(source, entryName);
}

void ZipWriter::AddText(std::string content, const Path& entryName) {
    impl_->texts.emplace_back(std::move(content), entryName);
}

bool ZipWriter::Write(const Path& archive, int level) {
    FileSystem& fs = GetFileSystem();
    const std::string full = fs.GetFullPath(archive);

    // The archive is built in memory by the zip library and written by zip_close to a temporary
    // file that is renamed into place, so an existing archive survives every failure below.
    int error = 0;
    zip_t* za = nullptr;
    if (!full.empty() && ParentDirectoryExists(full))
        za = zip_open(full.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (za == nullptr) {
        LogFormat(LOG_ERROR, "Could not initialize zip archive to write: %s", full);
        return false;
    }

    const Compression compression = CompressionForLevel(level);
    auto setCompression = [&](zip_int64_t index) {
        return zip_set_file_compression(za, static_cast<zip_uint64_t>(index), compression.method,
                                        compression.level) == 0;
    };

    bool ok = true;
    for (const auto& [source, entryName] : impl_->files) {
        const std::string sourceFull = fs.GetFullPath(source);
        if (!fs.Exists(source)) {
            LogFormat(LOG_ERROR, "source file does not exist: %s", sourceFull);
            ok = false;
            break;
        }
        zip_source_t* src = zip_source_file(za, sourceFull.c_str(), 0, 0);
        const zip_int64_t index =
            src ? zip_file_add(za, entryName.GetString().c_str(), src, ZIP_FL_ENC_UTF_8) : zip_int64_t(-1);
        if (index < 0 && src) zip_source_free(src);
        if (index < 0 || !setCompression(index)) {
            LogFormat(LOG_ERROR, "Archiving file %s failed", sourceFull);
            ok = false;
            break;
        }
    }
    if (ok) {
        for (const auto& [content, entryName] : impl_->texts) {
            // The content stays alive in this writer until zip_close has read it.
            zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
            const zip_int64_t index =
                src ? zip_file_add(za, entryName.GetString().c_str(), src, ZIP_FL_ENC_UTF_8)
                    : zip_int64_t(-1);
            if (index < 0 && src) zip_source_free(src);
            if (index < 0 || !setCompression(index)) {
                LogFormat(LOG_ERROR, "Archiving text as %s failed", entryName.GetString());
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        zip_discard(za);
        return false;
    }

    if (zip_get_num_entries(za, 0) == 0) {
        zip_discard(za);
        if (!WriteEmptyArchive(full)) {
            LogFormat(LOG_ERROR, "Could not finalize zip archive: %s", full);
            return false;
        }
        return true;
    }
    // Reads every source, compresses, writes the temporary file and renames it.
    if (zip_close(za) != 0) {
        LogFormat(LOG_ERROR, "Could not finalize zip archive: %s", full);
        zip_discard(za);
        return false;
    }
    return true;
}

bool ZipWriter::ZipFiles(const std::vector<Path>& files, const Path& archive) {
    ZipWriter writer;
    for (const Path& file : files) writer.AddFile(file, Path(PathLocation::DEFAULT, file.GetFileName()));
    return writer.Write(archive, 1);
}

}  // namespace lorimo
