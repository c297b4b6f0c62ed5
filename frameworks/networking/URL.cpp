#include "frameworks/networking/URL.h"

#include <algorithm>

#include "foundation/StringUtil.h"

namespace lorimo::networking {

namespace {

std::string LowerText(std::string_view text) {
    return ToLower(std::string(text));
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool IsScheme(std::string_view text) {
    if (text.empty() || !IsAlpha(text[0])) return false;
    for (char c : text) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool IsAllowedCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;
    return std::string_view("<>\"\\^`{|}").find(c) == std::string_view::npos;
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const size_t next = input.find('/', input.starts_with('/') ? 1 : 0);
            const std::string_view segment = input.substr(0, next);
            output.append(segment);
            input.remove_prefix(segment.size());
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
std::string MergePaths(const URL& base, const std::string& reference) {
    if (base.hasAuthority() && base.path().empty()) return "/" + reference;
    const size_t slash = base.path().rfind('/');
    if (slash == std::string::npos) return reference;
    return base.path().substr(0, slash + 1) + reference;
}

}  // namespace

std::optional<URL> URL::Parse(std::string_view text) {
    for (char c : text) {
        if (!IsAllowedCharacter(c)) return std::nullopt;
    }
    URL url;
    std::string_view rest = text;
    // RFC 3986, appendix B: ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    const size_t schemeEnd = rest.find_first_of(":/?#");
    if (schemeEnd != std::string_view::npos && rest[schemeEnd] == ':') {
        const std::string_view scheme = rest.substr(0, schemeEnd);
        if (!IsScheme(scheme)) return std::nullopt;
        url.scheme_ = LowerText(scheme);
        rest.remove_prefix(schemeEnd + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t end = rest.find_first_of("/?#");
        url.authority_ = std::string(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    const size_t fragmentStart = rest.find('#');
    if (fragmentStart != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(fragmentStart + 1));
        // A second "#" has no place in a URL.
        if (url.fragment_->find('#') != std::string::npos) return std::nullopt;
        rest = rest.substr(0, fragmentStart);
    }
    const size_t queryStart = rest.find('?');
    if (queryStart != std::string_view::npos) {
        url.query_ = std::string(rest.substr(queryStart + 1));
        rest = rest.substr(0, queryStart);
    }
    url.path_ = std::string(rest);
    url.Recompose();
    return url;
}

// RFC 3986, 5.3.
void URL::Recompose() {
    // A path that would read as an authority ("//x") or, without a scheme, as one ("a:b") gets a
    // harmless dot segment in front, so that the text reads back as the same URL.
    if (!authority_ && path_.starts_with("//")) {
        path_.insert(0, "/.");
    } else if (!scheme_ && !authority_) {
        const size_t colon = path_.find(':');
        if (colon != std::string::npos && path_.find('/') > colon) path_.insert(0, "./");
    }
    text_.clear();
    if (scheme_) text_.append(*scheme_).append(":");
    if (authority_) text_.append("//").append(*authority_);
    text_.append(path_);
    if (query_) text_.append("?").append(*query_);
    if (fragment_) text_.append("#").append(*fragment_);
}

std::optional<URL> URL::URLWithString(std::string_view text) {
    return Parse(text);
}

// RFC 3986, 5.2.2 (strict: a reference with a scheme is never read as relative).
std::optional<URL> URL::URLWithString(std::string_view text, const URL* base) {
    std::optional<URL> reference = Parse(text);
    if (!reference || !base) return reference;
    URL target;
    if (reference->scheme_) {
        target = *reference;
        target.path_ = RemoveDotSegments(reference->path_);
    } else {
        if (reference->authority_) {
            target.authority_ = reference->authority_;
            target.path_ = RemoveDotSegments(reference->path_);
            target.query_ = reference->query_;
        } else {
            if (reference->path_.empty()) {
                target.path_ = base->path_;
                target.query_ = reference->query_ ? reference->query_ : base->query_;
            } else {
                if (reference->path_.starts_with('/')) {
                    target.path_ = RemoveDotSegments(reference->path_);
                } else {
                    target.path_ = RemoveDotSegments(MergePaths(*base, reference->path_));
                }
                target.query_ = reference->query_;
            }
            target.authority_ = base->authority_;
        }
        target.scheme_ = base->scheme_;
    }
    target.fragment_ = reference->fragment_;
    target.Recompose();
    return target;
}

URL URL::fileURLWithPath(const std::string& path) {
    // Unreserved characters, "/" and the sub-delimiters a path segment may hold stay as they are;
    // every other byte ("%" included) is escaped.
    static constexpr std::string_view kKept = "-._~/!$&'()*+,;=:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (IsAlpha(c) || IsDigit(c) || kKept.find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[u >> 4]);
            encoded.push_back(kHex[u & 0xf]);
        }
    }
    URL url;
    url.scheme_ = "file";
    url.authority_ = "";
    url.path_ = std::move(encoded);
    url.Recompose();
    return url;
}

std::optional<std::string> URL::fileSystemPath() const {
    if (scheme_ != "file") return std::nullopt;
    auto hexValue = [](char c) -> int {
        if (IsDigit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(path_.size());
    for (size_t i = 0; i < path_.size(); ++i) {
        if (path_[i] != '%') {
            decoded.push_back(path_[i]);
            continue;
        }
        if (i + 2 >= path_.size()) return std::nullopt;
        const int high = hexValue(path_[i + 1]);
        const int low = hexValue(path_[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0') return std::nullopt;
        decoded.push_back(byte);
        i += 2;
    }
    return decoded;
}

// The host and the port of the authority, without user information; an IPv6 host keeps its
// brackets.
std::pair<std::string_view, std::string_view> URL::HostAndPort() const {
    if (!authority_) return {};
    std::string_view hostPort = *authority_;
    const size_t at = hostPort.rfind('@');
    if (at != std::string_view::npos) hostPort.remove_prefix(at + 1);
    size_t hostEnd = 0;
    if (hostPort.starts_with('[')) {
        const size_t close = hostPort.find(']');
        hostEnd = close == std::string_view::npos ? hostPort.size() : close + 1;
    } else {
        hostEnd = std::min(hostPort.find(':'), hostPort.size());
    }
    std::string_view port = hostPort.substr(hostEnd);
    if (!port.starts_with(':')) port = {};
    return {hostPort.substr(0, hostEnd), port.empty() ? port : port.substr(1)};
}

std::string URL::host() const {
    return LowerText(HostAndPort().first);
}

std::string URL::port() const {
    return std::string(HostAndPort().second);
}

bool URL::isHTTP() const {
    return (scheme_ == "http" || scheme_ == "https") && !host().empty();
}

std::string URL::logText() const {
    std::string out = scheme();
    out.append("://").append(host());
    const std::string p = port();
    if (!p.empty()) out.append(":").append(p);
    out.append(path_.empty() ? "/" : path_);
    return out;
}

platform::CookieURL URL::cookieURL() const {
    platform::CookieURL out;
    out.scheme = scheme();
    out.host = host();
    out.path = path_.empty() ? "/" : path_;
    return out;
}

}  // namespace lorimo::networking
