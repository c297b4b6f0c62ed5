#pragma once
// URLs as the networking framework uses them: parsed into the five components of RFC 3986
// (scheme, authority, path, query, fragment), resolved against a base by the algorithm of its
// section 5, and written back as text. Values, copied freely; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/linux/http/CookieStore.h"

namespace lorimo::networking {

class URL {
public:
    // The URL of a text, or nothing for text that cannot stand in a URL (control characters,
    // spaces, bytes above ASCII and the characters "<>\"\\^`{|}"). The text may be relative: it
    // then has no scheme.
    static std::optional<URL> URLWithString(std::string_view text);
    // The text resolved against `base` (RFC 3986, section 5.2): a text with its own scheme wins,
    // a text that starts with "/" replaces the base's path, and so on. Without a base, the same
    // as URLWithString.
    static std::optional<URL> URLWithString(std::string_view text, const URL* base);
    // "file://" followed by the absolute path, percent-encoded so that any path (spaces, "#",
    // "?", "%") gives a URL that reads back as the same file.
    static URL fileURLWithPath(const std::string& path);

    // The whole URL as text.
    const std::string& absoluteString() const { return text_; }

    bool hasScheme() const { return scheme_.has_value(); }
    bool hasAuthority() const { return authority_.has_value(); }
    std::string scheme() const { return scheme_.value_or(""); }  // lower case
    // The host without user information and port; an IPv6 host keeps its brackets. Lower case.
    std::string host() const;
    // The port as written, empty when none.
    std::string port() const;
    const std::string& path() const { return path_; }
    std::string query() const { return query_.value_or(""); }
    bool hasQuery() const { return query_.has_value(); }
    // The file system path of a file URL, percent-decoded; nothing for another scheme, a broken
    // escape or an encoded NUL byte.
    std::optional<std::string> fileSystemPath() const;

    // Whether the URL is an absolute http or https URL with a host, the only ones sent.
    bool isHTTP() const;
    // "scheme://host[:port]/path": what log lines may show of a URL (never the query, which may
    // hold a token).
    std::string logText() const;
    // The parts cookie matching uses.
    platform::CookieURL cookieURL() const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    static std::optional<URL> Parse(std::string_view text);
    std::pair<std::string_view, std::string_view> HostAndPort() const;
    void Recompose();

    std::optional<std::string> scheme_;
    std::optional<std::string> authority_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
    std::string text_;
};

}  // namespace lorimo::networking
