#include "engine/platform/linux/http/CookieStore.h"

#include <curl/curl.h>
#include <libpsl.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#include "engine/platform/linux/http/HTTPText.h"
#include "foundation/Log.h"

namespace lorimo::platform {

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(begin, end - begin);
}

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

// A name must not end the pair early or break the header line.
bool IsValidName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (IsControl(c) || c == '\t' || c == ' ' || c == '=' || c == ';' || c == ',') return false;
    }
    return true;
}

bool IsValidValue(std::string_view value) {
    for (char c : value) {
        if (IsControl(c) || c == ';') return false;
    }
    return true;
}

bool IsValidDomain(std::string_view domain) {
    if (domain.empty()) return false;
    for (char c : domain) {
        if (IsControl(c) || c == ' ' || c == '\t' || c == ';' || c == ',' || c == '/') return false;
    }
    return true;
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The Public Suffix List as the system ships it (or the library's own copy when that is newer),
// loaded once.
const psl_ctx_t* PublicSuffixList() {
    struct Free {
        void operator()(psl_ctx_t* psl) const { psl_free(psl); }
    };
    static const std::unique_ptr<psl_ctx_t, Free> latest(psl_latest(nullptr));
    return latest ? latest.get() : psl_builtin();
}

// A cookie for `domain` set by `host`: the domain must not be a public suffix such as "co.uk" or
// "github.io", whose cookies would reach every site registered under it. Without a list nothing
// is widened.
bool IsAcceptableCookieDomain(const std::string& host, const std::string& domain) {
    const psl_ctx_t* psl = PublicSuffixList();
    return psl && psl_is_cookie_domain_acceptable(psl, host.c_str(), domain.c_str()) == 1;
}

bool IsPublicSuffix(const std::string& domain) {
    const psl_ctx_t* psl = PublicSuffixList();
    return !psl || psl_is_public_suffix2(psl, domain.c_str(), PSL_TYPE_ANY) == 1;
}

bool DomainMatches(const StoredCookie& cookie, const std::string& host) {
    if (host == cookie.domain) return true;
    if (cookie.hostOnly || IsIPAddressHost(host)) return false;
    return host.size() > cookie.domain.size() && host.ends_with(cookie.domain) &&
           host[host.size() - cookie.domain.size() - 1] == '.';
}

bool PathMatches(const std::string& cookiePath, const std::string& requestPath) {
    if (requestPath == cookiePath) return true;
    if (!requestPath.starts_with(cookiePath)) return false;
    return cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

// The directory of the request path: everything before its last "/", or "/".
std::string DefaultPath(const std::string& requestPath) {
    if (requestPath.empty() || requestPath[0] != '/') return "/";
    const size_t slash = requestPath.rfind('/');
    if (slash == 0) return "/";
    return requestPath.substr(0, slash);
}

bool IsExpired(const StoredCookie& cookie, int64_t now) {
    return cookie.expires != 0 && cookie.expires <= now;
}

}  // namespace

bool IsIPAddressHost(std::string_view host) {
    if (host.find(':') != std::string_view::npos) return true;  // IPv6, bracketed or not
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        if (dot == std::string_view::npos) dot = host.size();
        const std::string_view part = host.substr(start, dot - start);
        if (!IsDigits(part) || part.size() > 3) return false;
        ++parts;
        start = dot + 1;
    }
    return parts == 4;
}

bool IsLoopbackHost(std::string_view host) {
    const std::string lower = LowerAscii(host);
    if (lower == "localhost" || lower.ends_with(".localhost")) return true;
    if (lower == "[::1]" || lower == "::1") return true;
    return IsIPAddressHost(lower) && lower.starts_with("127.");
}

bool CookieStore::SetCookie(const std::string& domain, const std::string& name, const std::string& value) {
    std::string_view bare = domain;
    const bool coversSubdomains = bare.starts_with('.');
    if (coversSubdomains) bare.remove_prefix(1);
    if (!IsValidDomain(bare) || !IsValidName(name) || !IsValidValue(value)) {
        // The value may be a secret: name the cookie and its domain only.
        LogFormat(LOG_ERROR, "CookieStore::SetCookie: refused cookie \"%s\" for \"%s\"", name, domain);
        return false;
    }
    StoredCookie cookie;
    cookie.name = name;
    cookie.value = value;
    cookie.domain = LowerAscii(bare);
    cookie.hostOnly = !coversSubdomains;
    Store(std::move(cookie));
    return true;
}

bool CookieStore::SetFromHeader(std::string_view header, const CookieURL& origin, int64_t now) {
    if (origin.scheme != "http" && origin.scheme != "https") return false;
    const size_t semicolon = header.find(';');
    const std::string_view pair = header.substr(0, semicolon);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return false;

    StoredCookie cookie;
    cookie.name = std::string(Trim(pair.substr(0, equals)));
    cookie.value = std::string(Trim(pair.substr(equals + 1)));
    if (!IsValidName(cookie.name) || !IsValidValue(cookie.value)) return false;

    bool hasMaxAge = false;
    int64_t maxAge = 0;
    bool hasExpires = false;
    int64_t expires = 0;
    std::string domainAttribute;
    std::string pathAttribute;

    std::string_view rest =
        semicolon == std::string_view::npos ? std::string_view{} : header.substr(semicolon + 1);
    while (!rest.empty()) {
        const size_t next = rest.find(';');
        const std::string_view attribute = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);

        const size_t eq = attribute.find('=');
        const std::string_view key = Trim(attribute.substr(0, eq));
        const std::string_view val =
            eq == std::string_view::npos ? std::string_view{} : Trim(attribute.substr(eq + 1));
        if (EqualsIgnoreCase(key, "max-age")) {
            std::string_view digits = val;
            const bool negative = digits.starts_with('-');
            if (negative) digits.remove_prefix(1);
            if (!IsDigits(digits)) continue;
            int64_t seconds = 0;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
            if (result.ec == std::errc::result_out_of_range) seconds = std::numeric_limits<int64_t>::max();
            hasMaxAge = true;
            maxAge = negative ? -1 : seconds;
        } else if (EqualsIgnoreCase(key, "expires")) {
            const std::string text(val);
            const time_t when = curl_getdate(text.c_str(), nullptr);
            if (when != -1) {
                hasExpires = true;
                expires = static_cast<int64_t>(when);
            }
        } else if (EqualsIgnoreCase(key, "domain")) {
            std::string_view d = val;
            if (d.starts_with('.')) d.remove_prefix(1);
            if (!d.empty()) domainAttribute = LowerAscii(d);
        } else if (EqualsIgnoreCase(key, "path")) {
            pathAttribute = std::string(val);
        } else if (EqualsIgnoreCase(key, "secure")) {
            cookie.secure = true;
        }
    }

    const std::string host = LowerAscii(origin.host);
    if (domainAttribute.empty() || domainAttribute == host) {
        cookie.domain = host;
        // A host that is itself a public suffix may set a cookie for itself, never for the sites
        // under it.
        cookie.hostOnly = domainAttribute.empty() || IsIPAddressHost(host) || host.find('.') == std::string::npos ||
                          IsPublicSuffix(host);
    } else {
        // A server may widen a cookie to a parent domain of its own host, never to another
        // domain, an address or a single label such as a top-level domain.
        if (IsIPAddressHost(host) || domainAttribute.find('.') == std::string::npos ||
            !IsValidDomain(domainAttribute))
            return false;
        if (!host.ends_with(domainAttribute) || host[host.size() - domainAttribute.size() - 1] != '.')
            return false;
        if (!IsAcceptableCookieDomain(host, domainAttribute)) return false;
        cookie.domain = domainAttribute;
        cookie.hostOnly = false;
    }
    cookie.path = pathAttribute.starts_with('/') ? pathAttribute : DefaultPath(origin.path);

    // Secure cookies are accepted only from a channel that would also send them back.
    if (cookie.secure && origin.scheme != "https" && !IsLoopbackHost(host)) return false;

    if (hasMaxAge) {
        if (maxAge <= 0) {
            cookie.expires = 1;
        } else {
            cookie.expires = maxAge > std::numeric_limits<int64_t>::max() - now
                                 ? std::numeric_limits<int64_t>::max()
                                 : now + maxAge;
        }
    } else if (hasExpires) {
        cookie.expires = expires <= now ? 1 : expires;
    } else {
        cookie.persistent = false;
    }

    if (IsExpired(cookie, now)) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) {
            return e.cookie.name == cookie.name && e.cookie.domain == cookie.domain &&
                   e.cookie.path == cookie.path;
        });
        return true;
    }
    Store(std::move(cookie));
    return true;
}

std::string CookieStore::GetCookieHeader(const CookieURL& target, int64_t now) {
    std::string header;
    for (const StoredCookie& cookie : GetCookies(target, now)) {
        if (!header.empty()) header += "; ";
        header += cookie.name;
        header += '=';
        header += cookie.value;
    }
    return header;
}

std::vector<StoredCookie> CookieStore::GetCookies(const CookieURL& target, int64_t now) {
    const std::string host = LowerAscii(target.host);
    const bool https = target.scheme == "https";
    // Plain http carries cookies only to this machine.
    if (!https && !(target.scheme == "http" && IsLoopbackHost(host))) return {};
    const std::string path = target.path.empty() ? "/" : target.path;

    std::vector<const Entry*> matches;
    std::lock_guard lock(mutex_);
    RemoveExpired(now);
    for (const Entry& entry : entries_) {
        const StoredCookie& c = entry.cookie;
        if (c.secure && !https && !IsLoopbackHost(host)) continue;
        if (!DomainMatches(c, host) || !PathMatches(c.path, path)) continue;
        matches.push_back(&entry);
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Entry* a, const Entry* b) {
        if (a->cookie.path.size() != b->cookie.path.size())
            return a->cookie.path.size() > b->cookie.path.size();
        return a->creation < b->creation;
    });
    std::vector<StoredCookie> out;
    out.reserve(matches.size());
    for (const Entry* entry : matches) out.push_back(entry->cookie);
    return out;
}

std::vector<StoredCookie> CookieStore::GetAll(int64_t now) {
    std::lock_guard lock(mutex_);
    RemoveExpired(now);
    std::vector<StoredCookie> out;
    out.reserve(entries_.size());
    for (const Entry& entry : entries_) out.push_back(entry.cookie);
    return out;
}

bool CookieStore::Add(const StoredCookie& cookie) {
    if (!IsValidName(cookie.name) || !IsValidValue(cookie.value) || !IsValidDomain(cookie.domain) ||
        !cookie.path.starts_with('/')) {
        LogFormat(LOG_ERROR, "CookieStore::Add: refused cookie \"%s\" for \"%s\"", cookie.name,
                  cookie.domain);
        return false;
    }
    StoredCookie copy = cookie;
    copy.domain = LowerAscii(copy.domain);
    Store(std::move(copy));
    return true;
}

bool CookieStore::Remove(const StoredCookie& cookie) {
    const std::string domain = LowerAscii(cookie.domain);
    std::lock_guard lock(mutex_);
    return std::erase_if(entries_, [&](const Entry& e) {
               return e.cookie.name == cookie.name && e.cookie.domain == domain && e.cookie.path == cookie.path;
           }) > 0;
}

void CookieStore::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void CookieStore::Store(StoredCookie cookie) {
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
        if (entry.cookie.name == cookie.name && entry.cookie.domain == cookie.domain &&
            entry.cookie.path == cookie.path) {
            // A replaced cookie keeps its place in the sending order.
            entry.cookie = std::move(cookie);
            return;
        }
    }
    entries_.push_back(Entry{std::move(cookie), nextCreation_++});
}

void CookieStore::RemoveExpired(int64_t now) {
    std::erase_if(entries_, [now](const Entry& e) { return IsExpired(e.cookie, now); });
}

std::shared_ptr<CookieStore> SharedCookieStore() {
    static const std::shared_ptr<CookieStore> shared = std::make_shared<CookieStore>();
    return shared;
}

}  // namespace lorimo::platform
