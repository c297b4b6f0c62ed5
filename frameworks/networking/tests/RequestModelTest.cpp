// The request model without a network: URLs and their resolution, the complete URL of a request
// under each scheme policy, the factories, and the inputs and outputs with their descriptions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "frameworks/networking/LOHTTPSessionManager.h"

namespace lorimo::networking {
namespace {

TEST(URL, ResolvesReferencesAsRFC3986Says) {
    const std::optional<URL> base = URL::URLWithString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    // The normal and abnormal examples of RFC 3986, section 5.4.
    const struct {
        const char* reference;
        const char* expected;
    } cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"http:g", "http:g"},
    };
    for (const auto& c : cases) {
        const std::optional<URL> resolved = URL::URLWithString(c.reference, &*base);
        ASSERT_TRUE(resolved) << c.reference;
        EXPECT_EQ(resolved->absoluteString(), c.expected) << c.reference;
    }

    // Dot segments that, once removed, would leave a path that reads as something else keep a
    // harmless dot in front: the text reads back as the same URL.
    const std::optional<URL> empty = URL::URLWithString("");
    const std::optional<URL> colon = URL::URLWithString("../../x://azb/c", &*empty);
    ASSERT_TRUE(colon);
    EXPECT_EQ(colon->absoluteString(), "./x://azb/c");
    const std::optional<URL> noAuthority = URL::URLWithString("mailto:a");
    const std::optional<URL> slashes = URL::URLWithString("/..//evil.example/x", &*noAuthority);
    ASSERT_TRUE(slashes);
    EXPECT_EQ(slashes->absoluteString(), "mailto:/.//evil.example/x");
    EXPECT_FALSE(slashes->isHTTP());
    for (const auto& url : {*colon, *slashes})
        EXPECT_EQ(URL::URLWithString(url.absoluteString())->absoluteString(), url.absoluteString());
}

TEST(URL, RefusesTextThatCannotStandInAURLAndSplitsTheAuthority) {
    for (const char* bad : {"http://a b/", "http://a/\n", "http://a/<x>", "http://a/é", "1http://a/", "http://a/#x#y"})
        EXPECT_FALSE(URL::URLWithString(bad)) << bad;

    const std::optional<URL> url = URL::URLWithString("HTTPS://user:pw@Example.COM:8443/p/q?token=secret#f");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->port(), "8443");
    EXPECT_EQ(url->path(), "/p/q");
    EXPECT_TRUE(url->isHTTP());
    // Log lines never show the query, which may hold a token.
    EXPECT_EQ(url->logText(), "https://example.com:8443/p/q");

    const std::optional<URL> v6 = URL::URLWithString("http://[::1]:80/");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "[::1]");
    EXPECT_EQ(v6->port(), "80");
    EXPECT_FALSE(URL::URLWithString("v1/items")->isHTTP());
    EXPECT_FALSE(URL::URLWithString("file:///etc/passwd")->isHTTP());
}

TEST(URL, FileURLsCarryAnyPathAndGiveItBack) {
    // A space made a URL that URLWithString refused; "#" and "?" read back as another file.
    for (const char* path : {"/tmp/My Movie.mp4", "/tmp/a#b/c?d.mp4", "/tmp/100%/x%41.mp4", "/tmp/\xc3\xa9t\xc3\xa9/", "/"}) {
        const URL url = URL::fileURLWithPath(path);
        const std::optional<URL> reread = URL::URLWithString(url.absoluteString());
        ASSERT_TRUE(reread) << url.absoluteString();
        EXPECT_EQ(reread->scheme(), "file");
        EXPECT_FALSE(reread->hasQuery()) << path;
        EXPECT_EQ(reread->fileSystemPath(), std::optional<std::string>(path));
    }
    EXPECT_EQ(URL::fileURLWithPath("/a b/c#d").absoluteString(), "file:///a%20b/c%23d");
    EXPECT_EQ(URL::fileURLWithPath("/x-y_z.~/(1),+=").absoluteString(), "file:///x-y_z.~/(1),+=");

    for (const char* text : {"https://a/b", "file:///a%2", "file:///a%zz", "file:///a%00b"})
        EXPECT_FALSE(URL::URLWithString(text)->fileSystemPath()) << text;
}

TEST(LORequest, CompleteURLFollowsTheBaseTheEndpointAndTheSchemePolicy) {
    const struct {
        const char* base;  // nullptr: none
        const char* endpoint;
        uint64_t policy;
        const char* expected;  // nullptr: no URL
    } cases[] = {
        {"http://svc.example/api/", "v1/items", LORequest::secure, "https://svc.example/api/v1/items"},
        {"https://svc.example/api/", "v1/items", LORequest::insecure, "http://svc.example/api/v1/items"},
        {"http://svc.example/api/", "v1/items", LORequest::unchanged, "http://svc.example/api/v1/items"},
        {"http://svc.example/api/", "v1/items", 7, "http://svc.example/api/v1/items"},
        {"https://svc.example/api/x", "/root", LORequest::secure, "https://svc.example/root"},
        {"https://svc.example/api/", "https://other.example/p?q=1", LORequest::secure, "https://other.example/p?q=1"},
        {"https://svc.example/api/", "//cdn.example/a", LORequest::unchanged, "https://cdn.example/a"},
        {"http://svc.example", nullptr, LORequest::secure, "https://svc.example"},
        {nullptr, "https://only.example/e", LORequest::insecure, "http://only.example/e"},
        {nullptr, "relative/path", LORequest::unchanged, "relative/path"},
        {nullptr, nullptr, LORequest::secure, nullptr},
        {"https://svc.example/", "bad endpoint", LORequest::secure, nullptr},
    };
    for (const auto& c : cases) {
        LORequest request;
        if (c.base) request.baseURL = URL::URLWithString(c.base);
        if (c.endpoint) request.endpoint = c.endpoint;
        request.sslPolicy = c.policy;
        const std::optional<URL> url = request.completeURL();
        if (!c.expected) {
            EXPECT_FALSE(url) << (c.endpoint ? c.endpoint : "(none)");
            continue;
        }
        ASSERT_TRUE(url) << c.expected;
        EXPECT_EQ(url->absoluteString(), c.expected);
    }
    // The scheme change replaces whatever stands before the first ":".
    EXPECT_EQ(LORequest::urlByChangingSchemeOfURL(*URL::URLWithString("ftp://x/y"), true)->absoluteString(),
              "https://x/y");
    EXPECT_EQ(LORequest::urlByChangingSchemeOfURL(*URL::URLWithString("no-colon"), false)->absoluteString(),
              "no-colon");
}

TEST(LORequest, DefaultsMethodsAndFactories) {
    LORequest fresh;
    EXPECT_FALSE(fresh.sendsCSRFToken);
    EXPECT_TRUE(fresh.attachCookies);
    EXPECT_EQ(fresh.sslPolicy, LORequest::secure);
    EXPECT_EQ(fresh.output->type(), LOResponseOutput::memory);
    EXPECT_EQ(fresh.output->format(), LOResponseOutput::string);

    const auto& methods = LORequest::methodMap();
    ASSERT_EQ(methods.size(), 7u);
    const char* names[] = {"GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS", "PATCH"};
    for (uint64_t code = 0; code < 7; ++code) EXPECT_EQ(methods.at(code), names[code]);
    EXPECT_FALSE(LOHTTPSessionManager::stringFromMethod(7));

    const auto get = LORequest::requestGetJSONFromLorimoEndpoint("api/me");
    EXPECT_EQ(get->completeURL()->absoluteString(), kLOServiceBaseURL() + "/api/me");
    EXPECT_EQ(get->method, LORequest::GET);
    EXPECT_EQ(get->output->format(), LOResponseOutput::json);
    EXPECT_FALSE(get->sendsCSRFToken);

    Json::Value body;
    body["name"] = "x";
    NetworkError untouched;
    untouched.code = 42;
    const auto post = LORequest::requestPostToLorimoEndpoint("api/save", body, &untouched);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->method, LORequest::POST);
    EXPECT_TRUE(post->sendsCSRFToken);
    EXPECT_EQ(post->headers.at("Referer"), kLOServiceBaseURL() + "/");
    EXPECT_EQ(post->output->format(), LOResponseOutput::json);
    EXPECT_TRUE(LORequest::requestPostToLorimoEndpoint("api/save", body, nullptr));

    Json::Value notJSON;
    notJSON["n"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(LORequest::requestPostToLorimoEndpoint("api/save", notJSON, &untouched));
    EXPECT_FALSE(LORequest::requestPostToLorimoEndpoint("api/save", Json::Value("fragment"), &untouched));
    EXPECT_FALSE(LORequest::requestPostToLorimoEndpointWithJSONDictionary("api/save", Json::Value(Json::arrayValue),
                                                                          &untouched));
    EXPECT_EQ(untouched.code, 42);
}

class Token final : public LOServiceTokenProtocol {
public:
    explicit Token(const char* url) : url_(*URL::URLWithString(url)) {}
    URL url() const override { return url_; }
    uint64_t method() const override { return LORequest::PUT; }
    std::string header() const override { return "Bearer t0k"; }

private:
    URL url_;
};

TEST(LORequest, TokenRequestsNeverGoOverPlainHttpToAnotherMachine) {
    const struct {
        const char* tokenURL;
        const char* sent;
    } cases[] = {
        {"https://upload.example/v/1", "https://upload.example/v/1"},
        {"http://upload.example/v/1", "https://upload.example/v/1"},
        {"http://127.0.0.1:8080/v/1", "http://127.0.0.1:8080/v/1"},
        {"http://localhost/v/1", "http://localhost/v/1"},
    };
    for (const auto& c : cases) {
        const auto request = LORequest::requestWithToken(Token(c.tokenURL));
        EXPECT_EQ(request->completeURL()->absoluteString(), c.sent);
        EXPECT_EQ(request->method, LORequest::PUT);
        EXPECT_EQ(request->headers.at("Authorization"), "Bearer t0k");
        EXPECT_TRUE(request->sendsCSRFToken);
    }
}

std::string StripAddress(const std::string& description) {
    return std::regex_replace(description, std::regex(": [0-9a-f]{8}>"), ": ADDR>");
}

TEST(LORequestInput, DescribesItsSourceAndAttachesIt) {
    const std::string exact(256, 'x');
    EXPECT_EQ(LORequestInput::inputWithString(exact)->sourceDescription(), "string: " + exact);
    EXPECT_EQ(LORequestInput::inputWithString(exact + "y")->sourceDescription(), "string: " + exact + "...");
    // Characters, not bytes: 256 two-byte characters are described whole.
    std::string wide;
    for (int i = 0; i < 256; ++i) wide += "\xc3\xa9";
    EXPECT_EQ(LORequestInput::inputWithString(wide)->sourceDescription(), "string: " + wide);

    const auto data = LORequestInput::inputWithData({0x68, 0x65, 0x6c, 0x6c, 0x6f});
    EXPECT_EQ(StripAddress(data->description()), "<LORequestInput: ADDR> data: <68656c6c 6f>");
    const auto longData = LORequestInput::inputWithData(std::vector<uint8_t>(257, 0xab));
    EXPECT_TRUE(longData->sourceDescription().ends_with("abab>..."));
    EXPECT_EQ(LORequestInput::inputWithFileAtPath("/tmp/x.bin")->sourceDescription(), "file: /tmp/x.bin");

    Json::Value object;
    object["k"] = "v";
    const auto json = LORequestInput::inputWithJSON(object, nullptr);
    ASSERT_TRUE(json);
    URLRequest request;
    ASSERT_TRUE(json->attachToURLRequest(request, nullptr));
    ASSERT_TRUE(request.HTTPBody);
    EXPECT_EQ(std::string(request.HTTPBody->begin(), request.HTTPBody->end()), R"({"k":"v"})");
    EXPECT_EQ(json->sourceDescription(), "data: <7b226b22 3a227622 7d>");

    const auto file = LORequestInput::inputWithFileAtPath("/nonexistent/file");
    URLRequest streamed;
    ASSERT_TRUE(file->attachToURLRequest(streamed, nullptr));
    EXPECT_FALSE(streamed.HTTPBody);
    ASSERT_TRUE(streamed.HTTPBodyStream);
    uint8_t byte = 0;
    EXPECT_EQ(streamed.HTTPBodyStream->read(&byte, 1), -1);
}

TEST(LOResponseOutput, DescribesWhereTheAnswerGoes) {
    EXPECT_EQ(StripAddress(LOResponseOutput::outputToMemoryWithFormat(LOResponseOutput::json)->description()),
              "<LOResponseOutput: ADDR> to: memory, format: json");
    EXPECT_EQ(StripAddress(LOResponseOutput::outputWithFilePath("/x", LOResponseOutput::temporaryFile,
                                                                LOResponseOutput::data)
                               ->description()),
              "<LOResponseOutput: ADDR> to: temp file, format: data");

    const auto first = LOResponseOutput::outputToTemporaryFile();
    const auto second = LOResponseOutput::outputToTemporaryFile();
    EXPECT_NE(first->filePath(), second->filePath());
    EXPECT_EQ(first->type(), LOResponseOutput::file);
    EXPECT_TRUE(StripAddress(first->description()).ends_with("to: file, format: data"));
    const auto copy = first;  // a copy is the same object
    EXPECT_EQ(copy.get(), first.get());
}

}  // namespace
}  // namespace lorimo::networking
