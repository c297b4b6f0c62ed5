#pragma once
// Asset URLs as stored in presentations point at the hosts that served the maker's web product
// when the presentation was made. Before a download they are rewritten by up to three rules;
// URLs derived from a media asset (thumbnails, PDF pages) are built here too. Pure text
// functions: a URL a rule does not recognise comes back unchanged.

#include <cstdint>
#include <string>

namespace lorimo::viewer {

class ZVideo;

struct AssetUrlRewriteOptions {
    bool forceHttps = false;       // "viewer.assets.force_https"
    bool useCloudfront = false;    // "viewer.assets.use_cloudfront"
    bool useYoutubeProxy = false;  // "viewer.assets.use_youtube_proxy"
};

// The hosts the rules know, by role.
namespace asset_hosts {
// Follows a four-character label in the maker's static-asset host names ("0103" + this).
inline constexpr const char* kStaticSuffix = ".static.lorimo.video/";
inline constexpr const char* kStorage = "storage.lorimo.video";
// The storage service's regional host, for the bucket named by the static host of label 0104.
inline constexpr const char* kStorageRegional = "storage-eu.lorimo.video";
inline constexpr const char* kMedia = "media.lorimo.video";
inline constexpr const char* kYouTubeProxy = "ytproxy.lorimo.video";
inline constexpr const char* kYouTubeThumbnails = "i.ytimg.com";
inline constexpr const char* kVimeoApi = "vimeo.com";
}  // namespace asset_hosts

// The static host of a label: "0103" gives "0103.static.lorimo.video".
std::string StaticHost(const std::string& label);

std::string RewriteAssetUrl(const AssetUrlRewriteOptions& options, const std::string& url);
// A virtual-host storage URL in path form: scheme://storage/bucket/rest.
std::string ToStoragePathStyle(const std::string& url);
// A URL of a recognised numbered static host moved onto the canonical bucket.
std::string StaticHostToStorage(const std::string& url);

std::string GetYouTubeThumbnailUrl(const std::string& videoId, bool letterbox);
std::string GetVimeoDescriptionUrl(const std::string& videoId);
std::string GetEmbeddedVideoThumbnailUrl(const std::string& videoUrl);
// The URL without its last 4 characters, then "_pdf_page_<page>.swf"; empty below 4 characters.
std::string GetPdfPageUrl(const std::string& pdfUrl, int32_t page);
// By the video's source kind; empty when there is none. Not rewritten.
std::string GetVideoThumbnailUrl(const ZVideo& video);
// Cut at the last "." (when there is one), then the extension appended.
std::string ReplaceLastExtension(const std::string& text, const std::string& extension);

}  // namespace lorimo::viewer
