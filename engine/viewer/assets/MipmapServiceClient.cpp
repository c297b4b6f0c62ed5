#include "engine/viewer/assets/MipmapServiceClient.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstring>
#include <map>
#include <memory>

#include "engine/runtime/HTTPService.h"
#include "engine/viewer/assets/MachineEvents.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

namespace lorimo::viewer {

namespace {

// Deep nesting is a failed parse, never an exception.
bool ParseJson(const std::string& text, Json::Value& out) { return ParseJsonText(text.data(), text.data() + text.size(), out); }

// A member of an object; null for anything else (indexing a non-object would throw).
const Json::Value& Member(const Json::Value& value, const char* key) {
    if (!value.isObject()) return Json::Value::nullSingleton();
    const Json::Value* found = value.find(key, key + std::strlen(key));
    return found ? *found : Json::Value::nullSingleton();
}

// The url of a log line: strings as they are, numbers and booleans in their JSON spelling.
std::string UrlText(const Json::Value& value) {
    if (value.isString()) return value.asString();
    if (value.isNumeric() || value.isBool()) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Json::writeString(writer, value);
    }
    return {};
}

bool IsInt(const Json::Value& v) { return v.isInt(); }

}  // namespace

bool MipmapServiceClient::MaySendToken(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return true;
    for (const char* loopback : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                                 "http://[::1]:", "http://[::1]/"})
        if (url.rfind(loopback, 0) == 0) return true;
    return false;
}

namespace {

bool ParseMetadata(const Json::Value& desc, const MipmapServiceRequest& request, PackagedMipmapData& out,
                   int32_t& tileSize, int32_t& border) {
    const Json::Value& tile = Member(desc, "tile_params");
    if (!tile.isObject() || !IsInt(Member(tile, "border")) || !IsInt(Member(tile, "size")) ||
        !Member(desc, "levels").isArray() || !Member(desc, "packages").isArray() ||
        !Member(desc, "mipmap_format").isString()) {
        LogFormat(LOG_WARN, "CacheDataParser::ParseMetadata: invalid metadata format in response for item: %s", request.url);
        return false;
    }
    border = Member(tile, "border").asInt();
    tileSize = Member(tile, "size").asInt();
    // A step of tile size - 2 x border must exist; it divides every layout.
    if (border < 0 || tileSize > MipmapLimits::kMaxTileSize || tileSize <= 2 * border) {
        LogFormat(LOG_WARN, "CacheDataParser::ParseMetadata: invalid metadata format in response for item: %s", request.url);
        return false;
    }
    const std::string format = Member(desc, "mipmap_format").asString();
    if (format == "JPEG") out.format = MipmapFormat::JPEG;
    else if (format == "PNG") out.format = MipmapFormat::PNG;
    else if (format == "GIF") out.format = MipmapFormat::GIF;
    else if (format == "TGA") out.format = MipmapFormat::TGA;
    else {
        LogFormat(LOG_WARN, "CacheDataParser::ParseMetadata: invalid mipmap format value in response for item: %s", request.url);
        return false;
    }
    if (Member(desc, "levels").empty()) {
        LogFormat(LOG_WARN, "CacheDataParser::ParseMetadata: empty levels array response for image: %s", request.url);
        return false;
    }
    return true;
}

bool ParseLayouts(const Json::Value& levels, int32_t tileSize, int32_t border, PackagedMipmapData& out) {
    const Json::ArrayIndex count = levels.size();
    if (count > Json::ArrayIndex(MipmapLimits::kMaxLevels)) {
        Log(LOG_WARN, kLogChannel, "CacheDataParser::ParseLayouts: invalid values in layouts.");
        return false;
    }
    const int32_t n = int32_t(count);
    out.levels.assign(size_t(n), image::TileGrid());
    uint64_t seen = 0;
    int64_t tiles = 0;
    for (const Json::Value& element : levels) {
        const Json::Value& layout = Member(element, "layout");
        if (!IsInt(Member(element, "level")) || !IsInt(Member(layout, "width")) || !IsInt(Member(layout, "height")))
            return false;
        const int32_t level = Member(element, "level").asInt();
        const int32_t width = Member(layout, "width").asInt();
        const int32_t height = Member(layout, "height").asInt();
        const uint64_t mark = uint64_t(1) << (uint32_t(level) % 64);
        if (level < 0 || level >= n || (seen & mark) || width < 1 || height < 1 || width > MipmapLimits::kMaxSide ||
            height > MipmapLimits::kMaxSide) {
            Log(LOG_WARN, kLogChannel, "CacheDataParser::ParseLayouts: invalid values in layouts.");
            return false;
        }
        seen |= mark;
        image::TileGrid grid;
        if (!grid.Init(width, height, tileSize, border) || grid.tilesAcross < 1 || grid.tilesDown < 1) {
            Log(LOG_WARN, kLogChannel, "CacheDataParser::ParseLayouts: invalid values in layouts.");
            return false;
        }
        tiles += int64_t(grid.tilesAcross) * grid.tilesDown;
        if (tiles > MipmapLimits::kMaxTiles) {
            Log(LOG_WARN, kLogChannel, "CacheDataParser::ParseLayouts: invalid values in layouts.");
            return false;
        }
        out.levels[size_t(level)] = grid;
    }
    return true;
}

bool ParsePackageInfo(const Json::Value& packages, const std::map<std::string, std::string>& urls, PackagedMipmapData& out) {
    const size_t levelCount = out.levels.size();
    out.packages.assign(packages.size(), MipmapPackageInfo());
    out.level_packages.assign(levelCount, -1);
    std::vector<bool> claimed(levelCount, false);
    int32_t p = 0;
    for (const Json::Value& package : packages) {
        if (!package.isObject() || !Member(package, "pkg").isString() || !Member(package, "levels").isArray()) return false;
        const auto url = urls.find(Member(package, "pkg").asString());
        if (url == urls.end()) {
            Log(LOG_WARN, kLogChannel, "CacheDataParser::ParsePackageInfo: local path without url mapping in packages");
            return false;
        }
        MipmapPackageInfo& info = out.packages[size_t(p)];
        info.url = url->second;
        for (const Json::Value& level : Member(package, "levels")) {
            if (!IsInt(level) || level.asInt() < 0 || size_t(level.asInt()) >= levelCount || claimed[size_t(level.asInt())]) {
                Log(LOG_WARN, kLogChannel, "CacheDataParser::ParsePackageInfo: invalid level values in packages");
                return false;
            }
            claimed[size_t(level.asInt())] = true;
            info.levels.push_back(level.asInt());
            out.level_packages[size_t(level.asInt())] = p;
        }
        ++p;
    }
    for (bool c : claimed)
        if (!c) {
            Log(LOG_WARN, kLogChannel, "CacheDataParser::ParsePackageInfo: Missing level in packages");
            return false;
        }
    return true;
}

}  // namespace

const char* MipmapFormatExtension(MipmapFormat format) {
    switch (format) {
        case MipmapFormat::TGA: return "tga";
        case MipmapFormat::JPEG: return "jpg";
        case MipmapFormat::PNG: return "png";
        case MipmapFormat::GIF: return "gif";
    }
    return "tga";
}

bool CacheDataParser::Parse(const Json::Value& data, const MipmapServiceRequest& request, PackagedMipmapData& out) {
    if (!Member(data, "mipmap_desc").isString() || !Member(data, "url_mapping").isArray()) return false;
    std::map<std::string, std::string> urls;
    for (const Json::Value& mapping : Member(data, "url_mapping")) {
        if (!mapping.isObject() || !Member(mapping, "url").isString() || !Member(mapping, "name").isString()) {
            LogFormat(LOG_WARN, "CacheDataParser::Parse: Invalid url mapping format response for image: %s", request.url);
            return false;
        }
        urls[Member(mapping, "name").asString()] = Member(mapping, "url").asString();
    }
    Json::Value desc;
    if (!ParseJson(Member(data, "mipmap_desc").asString(), desc)) {
        LogFormat(LOG_WARN, "CacheDataParser::Parse: Invalid mipmap metadata json in response for image: %s", request.url);
        return false;
    }
    int32_t tileSize = 0, border = 0;
    if (!ParseMetadata(desc, request, out, tileSize, border)) return false;
    if (!ParseLayouts(Member(desc, "levels"), tileSize, border, out)) return false;
    if (!ParsePackageInfo(Member(desc, "packages"), urls, out)) return false;
    out.url = request.url;
    out.make_pot = request.make_pot;
    return true;
}

MipmapServiceClient::MipmapServiceClient(const std::string& baseUrl, std::string csrfToken)
    : url_(baseUrl + "v1/mipmapcache/search/"), csrfToken_(std::move(csrfToken)) {}

std::string MipmapServiceClient::BuildRequestBody(const std::set<MipmapServiceRequest>& requests) {
    Json::Value body(Json::arrayValue);
    for (const MipmapServiceRequest& r : requests) {
        Json::Value item(Json::objectValue);
        item["url"] = r.url;
        item["make_pot"] = r.make_pot;
        item["mipmap_version"] = 1;
        body.append(item);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, body) + "\n";
}

uint32_t MipmapServiceClient::SendCacheInfoRequest(const std::vector<MipmapServiceRequest>& requests, Callback callback) {
    std::set<MipmapServiceRequest> outstanding(requests.begin(), requests.end());
    HTTPHeaders headers{{"Content-Type", "application/json"}};
    if (MaySendToken(url_)) {
        headers["X-csrftoken"] = csrfToken_;
        headers["Cookie"] = "csrftoken=" + csrfToken_;
    }
    HTTPRequest request(url_, kHTTPMethodPost, std::move(headers), BuildRequestBody(outstanding));
    IHTTPService* http = GetHTTPService();
    if (!http) return 0;
    // The client may be gone by the answer: the completion keeps what it needs.
    const MipmapServiceClient copy = *this;
    return http->SendRequest(request, [copy, outstanding, callback](uint32_t, HTTPResponse response) {
        bool ok = false;
        MipmapServiceResponse result = copy.GetCacheInfo(response.code, response.BodyText(), outstanding, ok);
        if (callback) callback(std::move(result), ok);
    });
}

void MipmapServiceClient::SendFailure(const char* type) const {
    SendMachineEvent("mipmap_cache_failure", "machine", {{"service_url", url_}, {"error_type", std::string(type)}});
}

MipmapServiceResponse MipmapServiceClient::GetCacheInfo(int32_t status, const std::string& body,
                                                        std::set<MipmapServiceRequest> outstanding, bool& ok) const {
    MipmapServiceResponse response;
    ok = false;
    Json::Value root;
    if (status != 200) {
        LogFormat(LOG_WARN,
                  "MipmapServiceClient::GetCacheInfo: failed, HTTP error: %i. Cache misses for every requested image.", status);
        SendFailure("http");
    } else if (!ParseJson(body, root)) {
        Log(LOG_WARN, kLogChannel, "MipmapServiceClient::GetCacheInfo: parsing json response failed.");
        SendFailure("parse_json");
    } else {
        ok = true;
        if (!root.isArray()) {
            Log(LOG_WARN, kLogChannel, "MipmapServiceClient CreateResponse: response json is not an array");
            SendFailure("protocol");
        } else {
            bool failed = false;
            for (const Json::Value& element : root) {
                const Json::Value& key = Member(element, "key_data");
                const Json::Value& url = Member(key, "url");
                const Json::Value& makePot = Member(key, "make_pot");
                const Json::Value& version = Member(key, "mipmap_version");
                const Json::Value& data = Member(element, "data");
                if (!data.isObject() || !url.isString() || !makePot.isBool() || !version.isUInt()) {
                    LogFormat(LOG_WARN, "MipmapServiceClient CreateResponse: invalid json for image: %s", UrlText(url));
                    failed = true;
                    continue;
                }
                if (version.asUInt() != 1) {
                    LogFormat(LOG_WARN, "MipmapServiceClient CreateResponse: Unexpected mipmap version (%s) for image: %s",
                              std::to_string(version.asUInt()), url.asString());
                    failed = true;
                    continue;
                }
                const MipmapServiceRequest request{url.asString(), makePot.asBool()};
                const auto it = outstanding.find(request);
                if (it == outstanding.end()) {
                    LogFormat(LOG_WARN, "MipmapServiceClient CreateResponse: Skipping unexpected item in response: {%s, %s}",
                              request.url, std::string(request.make_pot ? "1" : "0"));
                    failed = true;
                    continue;
                }
                PackagedMipmapData parsed;
                if (!CacheDataParser::Parse(data, request, parsed)) {
                    LogFormat(LOG_WARN, "MipmapServiceClient CreateResponse: invalid response for image: %s", request.url);
                    failed = true;
                    continue;
                }
                response.cached.push_back(std::move(parsed));
                outstanding.erase(it);
            }
            if (failed) SendFailure("protocol");
        }
    }
    response.misses.assign(outstanding.begin(), outstanding.end());
    return response;
}

}  // namespace lorimo::viewer
