#pragma once
// The mipmap service keeps ready-made mip levels of web images: for an image URL it knows every
// level's size, the tile layout and format, and the zip packages that hold the tile files. One
// POST asks about a batch of images; each image the service answers for becomes a
// PackagedMipmapData, every other one a miss. The answer is outside input: every item is checked
// whole, and sizes, levels and tiles are bounded before anything is allocated for them.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "engine/image/TileGrid.h"

namespace lorimo::viewer {

struct MipmapServiceRequest {
    std::string url;
    bool make_pot = false;
    bool operator==(const MipmapServiceRequest&) const = default;
    bool operator<(const MipmapServiceRequest& o) const {
        return url < o.url || (url == o.url && make_pot < o.make_pot);
    }
};

struct MipmapServiceRequestHash {
    size_t operator()(const MipmapServiceRequest& r) const { return std::hash<std::string>()(r.url); }
};

enum class MipmapFormat : int32_t { TGA = 0, JPEG = 1, PNG = 2, GIF = 3 };
// "tga", "jpg", "png", "gif".
const char* MipmapFormatExtension(MipmapFormat format);

struct MipmapPackageInfo {
    std::string url;
    std::vector<int32_t> levels;
};

struct PackagedMipmapData {
    std::string url;
    bool make_pot = false;
    MipmapFormat format = MipmapFormat::TGA;
    std::vector<MipmapPackageInfo> packages;
    std::vector<int32_t> level_packages;  // per level: the index of the package holding it
    std::vector<image::TileGrid> levels;   // level 0 is the full-size image
};

struct MipmapServiceResponse {
    std::vector<PackagedMipmapData> cached;
    std::vector<MipmapServiceRequest> misses;
};

// What one answer may describe; anything beyond is a protocol failure of that item.
struct MipmapLimits {
    static constexpr int32_t kMaxLevels = 32;
    static constexpr int32_t kMaxSide = 1 << 20;
    static constexpr int32_t kMaxTileSize = 1 << 14;
    static constexpr int64_t kMaxTiles = 1 << 20;  // over all levels of one image
};

class CacheDataParser {
public:
    // Fills `out` from the item's "data" object for the request; false (logged) on any fault.
    static bool Parse(const Json::Value& data, const MipmapServiceRequest& request, PackagedMipmapData& out);
};

class MipmapServiceClient {
public:
    using Callback = std::function<void(MipmapServiceResponse response, bool ok)>;
    // The token the service expects, sent only to the service's own URL.
    static constexpr const char* kDefaultCsrfToken = "QuillpondVexorMabTrunelSivo";

    // `baseUrl` ends with "/"; the endpoint is baseUrl + "v1/mipmapcache/search/".
    explicit MipmapServiceClient(const std::string& baseUrl, std::string csrfToken = kDefaultCsrfToken);

    // The HTTP request id (cancel it through the HTTP service); the callback runs once, on the
    // main thread, unless the request is cancelled.
    uint32_t SendCacheInfoRequest(const std::vector<MipmapServiceRequest>& requests, Callback callback);

    // The answer to the outstanding requests: the valid items cached, everything else missed.
    // `ok` is true for a 200 answer whose body is JSON.
    MipmapServiceResponse GetCacheInfo(int32_t status, const std::string& body,
                                       std::set<MipmapServiceRequest> outstanding, bool& ok) const;

    const std::string& GetUrl() const { return url_; }
    // The token travels over https, or over plain http only to this machine.
    static bool MaySendToken(const std::string& url);
    // The request body for these distinct requests (compact JSON and a line feed).
    static std::string BuildRequestBody(const std::set<MipmapServiceRequest>& requests);

private:
    void SendFailure(const char* type) const;

    std::string url_;
    std::string csrfToken_;
};

}  // namespace lorimo::viewer
