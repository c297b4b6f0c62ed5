// The document storage download: splitting the answer, the storage request the token describes,
// and the token-then-download chain.

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/services/DocumentStorageService.h"
#include "app/services/tests/ServiceClientTestSupport.h"
#include "foundation/Zlib.h"

namespace lorimo::services {
namespace {

using test::Answer;
using test::ServiceServer;

std::vector<uint8_t> Body(uint32_t revision, const std::string& text) {
    std::vector<uint8_t> body = {static_cast<uint8_t>(revision >> 24), static_cast<uint8_t>(revision >> 16),
                                 static_cast<uint8_t>(revision >> 8), static_cast<uint8_t>(revision)};
    std::vector<uint8_t> stream;
    EXPECT_TRUE(zlib::Compress(reinterpret_cast<const uint8_t*>(text.data()), text.size(), stream, 6));
    body.insert(body.end(), stream.begin(), stream.end());
    return body;
}

// A zlib stream of `size` zero bytes, made in pieces so the test never holds them.
std::vector<uint8_t> ZeroBomb(uint64_t size) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<uint8_t> zeros(1 << 20, 0), out, buffer(1 << 16);
    for (uint64_t fed = 0; fed < size; fed += zeros.size()) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = fed + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

TEST(LorimoDocumentResponse, SplitsRevisionAndInflatedText) {
    const std::string xml = "<lorimo v=\"1\">\xC3\xA9t\xC3\xA9</lorimo>";
    std::vector<uint8_t> body = Body(258, xml);
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 4), (std::vector<uint8_t>{0, 0, 1, 2}));
    const auto response = LorimoDocumentResponse::init(body, 1 << 20);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->revision, 258u);
    EXPECT_EQ(response->xml, xml);

    std::vector<uint8_t> badChecksum = body;
    badChecksum.back() ^= 0x01;
    std::vector<uint8_t> notZlib = {0, 0, 0, 1, 'h', 'e', 'l', 'l', 'o'};
    const std::vector<uint8_t> bad[] = {
        {}, {0}, {0, 0, 1}, {0, 0, 1, 2},  // no room for a stream
        badChecksum, notZlib,
        Body(1, std::string("\xff\xfe", 2)),  // not UTF-8
        Body(1, std::string(2000, 'a')),      // more than the limit below
    };
    for (const auto& data : bad) EXPECT_FALSE(LorimoDocumentResponse::init(data, 1000)) << data.size();
    EXPECT_TRUE(LorimoDocumentResponse::init(Body(1, std::string(1000, 'a')), 1000));
}

class FixedToken final : public networking::LOServiceTokenProtocol {
public:
    FixedToken(std::string url, std::string header) : url_(*networking::URL::URLWithString(url)), header_(std::move(header)) {}
    networking::URL url() const override { return url_; }
    uint64_t method() const override { return networking::LORequest::POST; }
    std::string header() const override { return header_; }

private:
    networking::URL url_;
    std::string header_;
};

// The storage host of a token "https://127.<anything>:port/..." is 127.0.0.1: the first label, an
// empty prefix and the domain ".0.0.1".
StorageSettings LoopbackStorage(uint64_t maxInflatedBytes = 1 << 20) {
    return StorageSettings{"", ".0.0.1", maxInflatedBytes};
}

TEST(VellitService, RewritesTheHostAndSendsTheVersionAndAuthorizationWithoutCSRF) {
    ServiceServer server;
    const std::vector<uint8_t> body = Body(7, "<doc/>");
    server.answer("/doc/abc", Answer{200, std::string(body.begin(), body.end()), "application/octet-stream"});
    auto service = VellitService::create("2.1", server.session(), LoopbackStorage());

    const FixedToken token("http://127.storage-token.example:" + std::to_string(server.port()) + "/doc/abc?sig=x%2By",
                           "Bearer secret");
    test::Awaited<ServiceResult<LorimoDocumentResponse>> awaited;
    int progressCalls = 0;
    const std::optional<std::string> tag =
        service->download(token, awaited.completion(), [&](const networking::Progress&) { ++progressCalls; });
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->size(), 36u);
    ASSERT_TRUE(awaited.wait());
    ASSERT_TRUE(std::holds_alternative<LorimoDocumentResponse>(*awaited.value));
    EXPECT_EQ(std::get<LorimoDocumentResponse>(*awaited.value).xml, "<doc/>");
    EXPECT_EQ(std::get<LorimoDocumentResponse>(*awaited.value).revision, 7u);
    test::ProcessPostedEvents();
    EXPECT_GT(progressCalls, 0);

    test::ReceivedRequest sent = server.received().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/doc/abc?sig=x%2By");
    EXPECT_EQ(sent.headers["x-ldomversion"], "2.1");
    EXPECT_EQ(sent.headers["authorization"], "Bearer secret");
    EXPECT_FALSE(sent.hasHeader("x-csrftoken"));

    EXPECT_EQ(service->storageURL(*networking::URL::URLWithString("https://nodots/p?q"))->absoluteString(),
              "https://nodots.0.0.1/p?q");
}

TEST(VellitService, BadAnswersAndTokensAreBadResponses) {
    ServiceServer server;
    auto service = VellitService::create("2.1", server.session(), LoopbackStorage(1 << 20));
    const std::vector<uint8_t> bomb = [] {
        std::vector<uint8_t> body = {0, 0, 0, 1};
        const std::vector<uint8_t> stream = ZeroBomb(1ull << 30);
        body.insert(body.end(), stream.begin(), stream.end());
        return body;
    }();
    const std::string answers[] = {"", "ab", std::string("\0\0\1\2garbage", 11), std::string(bomb.begin(), bomb.end())};
    for (const std::string& answer : answers) {
        server.answer("/doc/x", Answer{200, answer, "application/octet-stream"});
        test::Awaited<ServiceResult<LorimoDocumentResponse>> awaited;
        service->download(FixedToken("https://127.a:" + std::to_string(server.port()) + "/doc/x", "h"),
                          awaited.completion(), {});
        ASSERT_TRUE(awaited.wait());
        ASSERT_TRUE(std::holds_alternative<ServiceFailure>(*awaited.value)) << answer.size();
        EXPECT_EQ(std::get<ServiceFailure>(*awaited.value), ServiceFailure(ServiceError::badResponse));
    }

    // A token URL without a host: no request, no tag, an answer at once.
    std::optional<ServiceResult<LorimoDocumentResponse>> outcome;
    EXPECT_FALSE(service->download(FixedToken("/relative/only", "h"), [&](auto r) { outcome = std::move(r); }, {}));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<ServiceFailure>(*outcome), ServiceFailure(ServiceError::badResponse));
}

class FakeTokenService final : public TokenServiceProtocol {
public:
    std::vector<std::string> endpoints;
    std::optional<ServiceFailure> failure;
    std::string tokenURL;
    void fetchToken(const std::string& endpoint, const std::optional<std::string>& tag,
                    ServiceCompletion<std::shared_ptr<const networking::LOServiceTokenProtocol>> completion) override {
        EXPECT_FALSE(tag);
        endpoints.push_back(endpoint);
        if (failure)
            completion(*failure);
        else
            completion(std::shared_ptr<const networking::LOServiceTokenProtocol>(std::make_shared<FixedToken>(tokenURL, "h")));
    }
};

class CountingStorage final : public StorageServiceProtocol {
public:
    int calls = 0;
    std::optional<std::string> download(const networking::LOServiceTokenProtocol&,
                                        ServiceCompletion<LorimoDocumentResponse> completion, DownloadProgress) override {
        ++calls;
        completion(LorimoDocumentResponse{"<x/>", 9});
        return "tag";
    }
};

TEST(LorimoXMLDownloadService, ATokenFailureEndsWithRevisionZeroAndNoDownload) {
    auto tokens = std::make_shared<FakeTokenService>();
    tokens->failure = ServiceFailure(ServiceError::unauthorized);
    auto storage = std::make_shared<CountingStorage>();
    auto service = LorimoXMLDownloadService::create(LorimoXMLDownloadService::kStorageTokenEndpoint, tokens, storage);
    std::optional<std::tuple<std::optional<std::string>, uint32_t, std::optional<ServiceFailure>>> outcome;
    service->downloadXML("a/b", {}, [&](auto xml, uint32_t revision, auto error) { outcome.emplace(xml, revision, error); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<0>(*outcome), std::nullopt);
    EXPECT_EQ(std::get<1>(*outcome), 0u);
    EXPECT_EQ(std::get<2>(*outcome), ServiceFailure(ServiceError::unauthorized));
    EXPECT_EQ(storage->calls, 0);
    EXPECT_EQ(tokens->endpoints, std::vector<std::string>{"/api/v4/presentation/a%2Fb/token/read_presentation/"});

    tokens->failure.reset();
    outcome.reset();
    service->downloadXML("oid", {}, [&](auto xml, uint32_t revision, auto error) { outcome.emplace(xml, revision, error); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(std::get<0>(*outcome), "<x/>");
    EXPECT_EQ(std::get<1>(*outcome), 9u);
    EXPECT_FALSE(std::get<2>(*outcome));
}

TEST(LorimoXMLDownloadService, DownloadsThroughTheRealStorageClient) {
    ServiceServer server;
    const std::vector<uint8_t> body = Body(3, "<lorimo/>");
    server.answer("/doc/p", Answer{200, std::string(body.begin(), body.end()), "application/octet-stream"});
    auto tokens = std::make_shared<FakeTokenService>();
    tokens->tokenURL = "https://127.x:" + std::to_string(server.port()) + "/doc/p";
    auto service = LorimoXMLDownloadService::create(LorimoXMLDownloadService::kStorageTokenEndpoint, tokens,
                                                    VellitService::create("2.1", server.session(), LoopbackStorage()));
    std::optional<std::pair<std::optional<std::string>, uint32_t>> outcome;
    service->downloadXML("p", {}, [&](auto xml, uint32_t revision, auto) { outcome.emplace(xml, revision); });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->first, "<lorimo/>");
    EXPECT_EQ(outcome->second, 3u);
}

}  // namespace
}  // namespace lorimo::services
