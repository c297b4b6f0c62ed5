#include "engine/assets/AssetLibrary.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/JsonSchema.h"
#include "foundation/Log.h"
#include "foundation/PathContainment.h"

namespace lorimo::nimbo::internal {

void AssetLibrary::Add(const LibraryAssetInfo& entry) {
    if (entries_.count(entry.path) != 0) {
        LogFormat(LOG_ERROR, "AssetLibrary::Add: path '%s' already exists", entry.path);
        return;
    }
    entries_.emplace(entry.path, entry);
}

const LibraryAssetInfo* AssetLibrary::Find(const std::string& libraryPath) const {
    auto it = entries_.find(libraryPath);
    return it == entries_.end() ? nullptr : &it->second;
}

namespace {

// Reads never throw: every value was checked by MatchObjectSchema first, and these convert
// exactly the kinds that pass its checks.
int32_t ReadInt(const Json::Value& v) {
    if (v.isBool()) return v.asBool() ? 1 : 0;
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) {
        const double d = v.asDouble();
        if (d >= -2147483648.0 && d < 2147483648.0) return static_cast<int32_t>(d);
    }
    return 0;
}

// False for a number beyond the float range, which has no float value.
bool ReadFloat(const Json::Value& v, float& out) {
    if (v.isBool()) {
        out = v.asBool() ? 1.0f : 0.0f;
        return true;
    }
    if (!v.isNumeric()) {
        out = 0.0f;
        return true;
    }
    const double d = v.asDouble();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

std::string ReadText(const Json::Value& v) {
    if (v.isString()) return v.asString();
    if (v.isNull() || v.isArray() || v.isObject()) return {};
    return v.asString();  // a number or a boolean in JsonCpp's text form
}

const SchemaField kEntrySchema[] = {{"type", Json::stringValue}, {"data", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kBoundsSchema[] = {{"bounds", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kMinMaxSchema[] = {{"min", Json::objectValue}, {"max", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kPointSchema[] = {{"x", Json::realValue}, {"y", Json::realValue}, {nullptr, Json::nullValue}};
const SchemaField kSizeSchema[] = {{"size", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kWidthHeightSchema[] = {{"w", Json::intValue}, {"h", Json::intValue}, {nullptr, Json::nullValue}};
const SchemaField kGIFSchema[] = {{"vigs", Json::arrayValue}, {"info", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kGIFInfoSchema[] = {
    {"canvas", Json::objectValue}, {"frame0", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kRectSchema[] = {{"x", Json::intValue},
                                   {"y", Json::intValue},
                                   {"w", Json::intValue},
                                   {"h", Json::intValue},
                                   {nullptr, Json::nullValue}};

// A library path names a file below the library's "assets/" folder and nothing else.
bool IsContainedLibraryPath(const std::string& path) {
    std::string joined;
    return IsSafeRelativeName(path) && JoinWithinFolder("assets", path, joined);
}

bool ReadSWF(const Json::Value& d, LibraryAssetInfo& entry) {
    if (!MatchObjectSchema(d, kBoundsSchema) || !MatchObjectSchema(d["bounds"], kMinMaxSchema) ||
        !MatchObjectSchema(d["bounds"]["min"], kPointSchema) || !MatchObjectSchema(d["bounds"]["max"], kPointSchema))
        return false;
    const Json::Value& mn = d["bounds"]["min"];
    const Json::Value& mx = d["bounds"]["max"];
    SWFAssetInfo info;
    if (!ReadFloat(mn["x"], info.bounds.minX) || !ReadFloat(mn["y"], info.bounds.minY) ||
        !ReadFloat(mx["x"], info.bounds.maxX) || !ReadFloat(mx["y"], info.bounds.maxY))
        return false;
    entry.info = info;
    return true;
}

template <class Info>
bool ReadSize(const Json::Value& d, LibraryAssetInfo& entry) {
    if (!MatchObjectSchema(d, kSizeSchema) || !MatchObjectSchema(d["size"], kWidthHeightSchema)) return false;
    Info info;
    info.width = ReadInt(d["size"]["w"]);
    info.height = ReadInt(d["size"]["h"]);
    entry.info = info;
    return true;
}

// Schema failures report "Invalid GIF info"; a bad element of "vigs" its own line.
enum class GIFRead { Ok, BadInfo, BadVIGPath };

GIFRead ReadGIF(const Json::Value& d, LibraryAssetInfo& entry) {
    if (!MatchObjectSchema(d, kGIFSchema) || !MatchObjectSchema(d["info"], kGIFInfoSchema) ||
        !MatchObjectSchema(d["info"]["canvas"], kWidthHeightSchema) ||
        !MatchObjectSchema(d["info"]["frame0"], kRectSchema))
        return GIFRead::BadInfo;
    GIFAssetInfo info;
    const Json::Value& vigs = d["vigs"];
    if (vigs.isArray()) {
        info.vigPaths.reserve(vigs.size());
        for (const Json::Value& element : vigs) {
            // VIG paths are library paths too: they name files below "assets/".
            if (!element.isString() || !IsContainedLibraryPath(element.asString())) return GIFRead::BadVIGPath;
            info.vigPaths.push_back(element.asString());
        }
    }
    const Json::Value& canvas = d["info"]["canvas"];
    const Json::Value& frame = d["info"]["frame0"];
    info.width = ReadInt(canvas["w"]);
    info.height = ReadInt(canvas["h"]);
    info.firstFrame = {ReadInt(frame["x"]), ReadInt(frame["y"]), ReadInt(frame["w"]), ReadInt(frame["h"])};
    entry.info = std::move(info);
    return GIFRead::Ok;
}

// One member of "assets"; false (after its lines) when the entry cannot be added.
bool ReadEntry(const std::string& key, const Json::Value& value, LibraryAssetInfo& entry) {
    if (!MatchObjectSchema(value, kEntrySchema)) {
        LogMessage(LOG_ERROR, kLogChannel, "AssetLibraryLoader: Invalid asset info");
        return false;
    }
    if (!IsContainedLibraryPath(key)) {
        LogMessage(LOG_ERROR, kLogChannel, "AssetLibraryLoader: library path leaves the library folder");
        return false;
    }
    entry.path = key;
    const std::string type = ReadText(value["type"]);
    const Json::Value& d = value["data"];
    if (type == "swf") {
        entry.type = LibraryAssetType::SWF;
        if (ReadSWF(d, entry)) return true;
        LogMessage(LOG_ERROR, kLogChannel, "AssetLibraryLoader: Invalid SWF info");
        return false;
    }
    if (type == "image") {
        entry.type = LibraryAssetType::Image;
        if (ReadSize<ImageAssetInfo>(d, entry)) return true;
        LogMessage(LOG_ERROR, kLogChannel, "AssetLibraryLoader: Invalid Image info");
        return false;
    }
    if (type == "font") {
        entry.type = LibraryAssetType::Font;
        return true;
    }
    if (type == "gif") {
        entry.type = LibraryAssetType::GIF;
        switch (ReadGIF(d, entry)) {
            case GIFRead::Ok:
                return true;
            case GIFRead::BadInfo:
                LogMessage(LOG_ERROR, kLogChannel, "AssetLibraryLoader: Invalid GIF info");
                return false;
            case GIFRead::BadVIGPath:
                LogMessage(LOG_ERROR, kLogChannel, "AssetLibraryLoader: Invalid VIG path in GIF info");
                return false;
        }
        return false;
    }
    if (type == "vig") {
        entry.type = LibraryAssetType::VIG;
        if (ReadSize<VIGEntrySize>(d, entry)) return true;
        LogMessage(LOG_ERROR, kLogChannel, "AssetLibraryLoader: Invalid VIG info");
        return false;
    }
    LogFormat(LOG_ERROR, "AssetLibraryLoader: unknown asset type: %s", type);
    return false;
}

int64_t MaxLibraryFileBytes() {
    const auto configured = GetJsonMember<double>(GetEngineConfig(), "nimbo.assets.max_library_file_bytes");
    if (!configured || !(*configured >= 1) || *configured > 9.0e15) return kDefaultMaxLibraryFileBytes;
    return static_cast<int64_t>(*configured);
}

}  // namespace

bool AssetLibraryLoader::Load(const Path& file, AssetLibrary& library) {
    FileSystem& fs = GetFileSystem();
    const std::string fullPath = fs.GetFullPath(file);
    // The file is outside input: its size is checked before anything is read.
    const int64_t limit = MaxLibraryFileBytes();
    const int64_t declared = fs.GetFileSize(file);
    if (declared > limit) {
        LogFormat(LOG_ERROR, "AssetLibraryLoader::Load: file is larger than %s bytes (%s)", limit, fullPath);
        return false;
    }
    int64_t size = -1;
    std::unique_ptr<char[]> contents = declared < 0 ? nullptr : fs.ReadFile(file, &size);
    if (!contents || size < 0) {
        LogFormat(LOG_ERROR, "AssetLibraryLoader::Load: Can't read file contents (%s)", fullPath);
        return false;
    }
    if (size > limit) {
        LogFormat(LOG_ERROR, "AssetLibraryLoader::Load: file is larger than %s bytes (%s)", limit, fullPath);
        return false;
    }
    return LoadFromText(contents.get(), contents.get() + size, fullPath, library);
}

bool AssetLibraryLoader::LoadFromText(const char* begin, const char* end, const std::string& name,
                                      AssetLibrary& library) {
    // The text ends at its first zero byte.
    const char* zero = static_cast<const char*>(std::memchr(begin, 0, static_cast<size_t>(end - begin)));
    if (zero) end = zero;
    Json::Value root;
    if (!ParseJsonText(begin, end, root)) {
        LogFormat(LOG_ERROR, "AssetLibraryLoader::Load: Invalid format in: '%s' (JSON expected)", name);
        return false;
    }
    return LoadFromJson(root, library);
}

bool AssetLibraryLoader::LoadFromJson(const Json::Value& root, AssetLibrary& library) {
    static constexpr std::string_view kAssets = "assets";
    const Json::Value* assets = root.isObject() ? root.find(kAssets.data(), kAssets.data() + kAssets.size()) : nullptr;
    if (!assets || !assets->isObject()) {
        LogFormat(LOG_ERROR, "AssetLibraryLoader: cannot find '%s' object", "assets");
        return false;
    }
    bool allAdded = true;
    for (auto it = assets->begin(); it != assets->end(); ++it) {
        const std::string key = it.name();
        LibraryAssetInfo entry;
        if (ReadEntry(key, *it, entry)) {
            library.Add(entry);
        } else {
            LogFormat(LOG_ERROR, "AssetLibraryLoader: could not add asset: %s", key);
            allAdded = false;
        }
    }
    return allAdded;
}

}  // namespace lorimo::nimbo::internal
