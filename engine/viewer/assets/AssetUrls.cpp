#include "engine/viewer/assets/AssetUrls.h"

#include "engine/viewer/scene/MediaEntities.h"

namespace lorimo::viewer {

namespace {

using namespace asset_hosts;

// The first occurrence of `from` replaced by `to`.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string StaticHostOf(const std::string& label) {
    std::string suffix = kStaticSuffix;
    suffix.pop_back();
    return label + suffix;
}

// The position of `marker` when it starts inside the authority (after "://", before the first
// "/" that follows); npos otherwise. `hostStart` is set past "://".
size_t FindInAuthority(const std::string& url, const std::string& marker, size_t& hostStart) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return std::string::npos;
    hostStart = scheme + 3;
    const size_t at = url.find(marker, hostStart);
    if (at == std::string::npos) return std::string::npos;
    const size_t slash = url.find('/', hostStart);
    if (slash != std::string::npos && slash < at) return std::string::npos;
    return at;
}

bool IsRecognisedStaticLabel(const std::string& label) {
    if (label.size() != 4) return false;
    if (label.compare(0, 3, "010") == 0 && label[3] >= '1' && label[3] <= '3') return true;
    return label[0] == '0' && label.compare(2, 2, "01") == 0 && label[1] >= '2' && label[1] <= '5';
}

}  // namespace

std::string StaticHost(const std::string& label) { return StaticHostOf(label); }

std::string ToStoragePathStyle(const std::string& url) {
    size_t host = 0;
    const std::string marker = std::string(".") + kStorage + "/";
    const size_t at = FindInAuthority(url, marker, host);
    if (at == std::string::npos) return url;
    const std::string bucket = url.substr(host, at - host);
    const std::string rest = url.substr(at + marker.size());
    const std::string storage = bucket == StaticHostOf("0104") ? kStorageRegional : kStorage;
    return url.substr(0, host) + storage + "/" + bucket + "/" + rest;
}

std::string StaticHostToStorage(const std::string& url) {
    size_t host = 0;
    const std::string suffix = kStaticSuffix;
    const size_t at = FindInAuthority(url, suffix, host);
    if (at == std::string::npos) return url;
    if (!IsRecognisedStaticLabel(url.substr(host, at - host))) return url;
    return url.substr(0, host) + kStorage + "/" + StaticHostOf("0103") + "/" + url.substr(at + suffix.size());
}

std::string RewriteAssetUrl(const AssetUrlRewriteOptions& options, const std::string& url) {
    std::string out = url;
    if (options.forceHttps) {
        const bool plain = out.rfind("http://", 0) == 0;
        out = ToStoragePathStyle(out);
        if (plain) out = ReplaceFirst(out, "http://", "https://");
    }
    if (options.useCloudfront) {
        const std::string bucket = StaticHostOf("0103");
        const std::string media = std::string("//") + kMedia + "/";
        out = StaticHostToStorage(out);
        out = ReplaceFirst(out, "//" + bucket + "." + kStorage + "/", media);
        out = ReplaceFirst(out, std::string("//") + kStorage + "/" + bucket + "/", media);
    }
    if (options.useYoutubeProxy)
        out = ReplaceFirst(out, std::string("//") + kYouTubeThumbnails + "/vi/", std::string("//") + kYouTubeProxy + "/");
    return out;
}

std::string GetYouTubeThumbnailUrl(const std::string& videoId, bool letterbox) {
    return std::string("https://") + kYouTubeThumbnails + "/vi/" + videoId + "/" +
           (letterbox ? "0.jpg" : "mqdefault.jpg") + "?" + videoId;
}

std::string GetVimeoDescriptionUrl(const std::string& videoId) {
    return std::string("https://") + kVimeoApi + "/api/v2/video/" + videoId + ".json";
}

std::string GetEmbeddedVideoThumbnailUrl(const std::string& videoUrl) {
    std::string out = videoUrl;
    for (const char* label : {"0101", "0102", "0201"}) out = ReplaceFirst(out, StaticHostOf(label), StaticHostOf("0103"));
    out = ReplaceFirst(out, "/media/", "/converted/");
    return ReplaceLastExtension(out, ".jpg");
}

std::string GetPdfPageUrl(const std::string& pdfUrl, int32_t page) {
    if (pdfUrl.size() < 4) return {};
    return pdfUrl.substr(0, pdfUrl.size() - 4) + "_pdf_page_" + std::to_string(page) + ".swf";
}

std::string GetVideoThumbnailUrl(const ZVideo& video) {
    if (video.GetSourceKind() == kVideoYoutube && !video.onlineAssetId.empty())
        return GetYouTubeThumbnailUrl(video.onlineAssetId, video.GetLetterboxYoutubeThumbnail());
    if (video.GetSourceKind() == kVideoFile && !video.onlineAssetUrl.empty())
        return GetEmbeddedVideoThumbnailUrl(video.onlineAssetUrl);
    return {};
}

std::string ReplaceLastExtension(const std::string& text, const std::string& extension) {
    const size_t dot = text.rfind('.');
    return (dot == std::string::npos ? text : text.substr(0, dot)) + extension;
}

}  // namespace lorimo::viewer
