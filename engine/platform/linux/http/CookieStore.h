#pragma once
// The HTTP backend's cookie jar. Cookies come from the engine (SetCookie) and from the
// Set-Cookie headers of answers; a request carries only the cookies whose domain and path
// match its URL, and over plain http only when the host is a loopback address. The jar lives
// in memory; the application saves and restores it through GetAll and Add.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lorimo::platform {

// The parts of a URL that cookie matching looks at. Scheme and host are lower case; an IPv6
// host keeps its brackets, as curl gives it.
struct CookieURL {
    std::string scheme;
    std::string host;
    std::string path;  // "/" when the URL has none; no query
};

struct StoredCookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case, without a leading dot
    std::string path = "/";
    bool hostOnly = true;    // the exact host only; otherwise the domain and its subdomains
    bool secure = false;     // https only
    bool persistent = true;  // false for a session cookie, which a saved jar leaves out
    int64_t expires = 0;     // wall-clock seconds since 1970; 0: never
};

// "localhost", names under ".localhost", 127.0.0.0/8 and ::1.
bool IsLoopbackHost(std::string_view host);
// A dotted IPv4 address or a bracketed or bare IPv6 address.
bool IsIPAddressHost(std::string_view host);

class CookieStore {
public:
    // A cookie of the engine: a domain with a leading dot covers its subdomains, a domain
    // without one names the exact host. Path "/", no expiry. False for a name or value that
    // cannot stand in a Cookie header (nothing stored).
    bool SetCookie(const std::string& domain, const std::string& name, const std::string& value);

    // One Set-Cookie header value received in the answer to `origin`; `now` is wall-clock
    // seconds. False when the cookie is refused (malformed, or for a domain the origin does
    // not belong to). A cookie that is already expired removes the stored one of its key.
    bool SetFromHeader(std::string_view header, const CookieURL& origin, int64_t now);

    // "a=1; b=2" for a request to `target`, longer paths first; empty when no cookie matches.
    std::string GetCookieHeader(const CookieURL& target, int64_t now);
    // The cookies that a request to `target` carries, in the order of its Cookie header.
    std::vector<StoredCookie> GetCookies(const CookieURL& target, int64_t now);

    // Every stored cookie that has not expired, in creation order.
    std::vector<StoredCookie> GetAll(int64_t now);
    // Stores a saved cookie (replacing one of the same name, domain and path).
    bool Add(const StoredCookie& cookie);
    // Removes the cookie of the same name, domain and path; false when there is none.
    bool Remove(const StoredCookie& cookie);
    void Clear();

private:
    struct Entry {
        StoredCookie cookie;
        uint64_t creation = 0;
    };

    void Store(StoredCookie cookie);
    void RemoveExpired(int64_t now);

    std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextCreation_ = 1;
};

// The process's one cookie jar, which every HTTP client of the application that keeps cookies
// automatically shares (the engine's backend and the networking framework's sessions).
std::shared_ptr<CookieStore> SharedCookieStore();

}  // namespace lorimo::platform
