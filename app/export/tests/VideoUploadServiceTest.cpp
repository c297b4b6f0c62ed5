#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <map>
#include <mutex>

#include "app/export/VideoUploadService.h"
#include "frameworks/networking/LONetworkSession.h"
#include "frameworks/networking/testing/NetworkingTestSupport.h"

namespace lorimo::exporting {
namespace {

namespace nt = networking::test;
using services::ServiceError;
using services::ServiceFailure;

struct StorageAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
};

struct SeenPut {
    std::string method, target, body, cookie, csrf, contentType;
};

// A presigned storage host on TLS loopback: PUT /bucket/<name> answers as the test set for <name>.
class StorageServer {
public:
    StorageServer()
        : server_(certificates_.Certificate(), certificates_.Key(), {}, [this](httplib::Server& s) {
              s.Put("/bucket/.*", [this](const httplib::Request& req, httplib::Response& res) {
                  StorageAnswer answer;
                  {
                      std::lock_guard lock(mutex_);
                      seen_.push_back({req.method, req.target, req.body, req.get_header_value("Cookie"),
                                       req.get_header_value("X-CSRFToken"), req.get_header_value("Content-Type")});
                      answer = answers_[req.path];
                  }
                  res.status = answer.status;
                  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
                  res.set_content(answer.body, answer.contentType);
              });
          }) {
        // The session's own cookie for this host: a presigned PUT must not carry it.
        cookies_->store.SetFromHeader("session=s3cr3t; Path=/",
                                      networking::URL::URLWithString(server_.URL("/"))->cookieURL(),
                                      nt::TestCookieStorage::Now());
        session_ = networking::LONetworkSession::initWithHTTPSessionManager(
            networking::LOHTTPSessionManager::initWithCookieStorage(
                cookies_, std::make_shared<nt::TestCSRFTokenManager>(), 10, 20, "LorimoTest/1.0"),
            cookies_);
    }

    void answer(const std::string& path, StorageAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    std::vector<SeenPut> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::string URL(const std::string& target) const { return server_.URL(target); }
    const std::shared_ptr<networking::LONetworkSession>& session() const { return session_; }

private:
    nt::TestCertificates certificates_;
    nt::TestServer server_;
    std::shared_ptr<nt::TestCookieStorage> cookies_ = std::make_shared<nt::TestCookieStorage>();
    std::shared_ptr<networking::LONetworkSession> session_;
    std::mutex mutex_;
    std::map<std::string, StorageAnswer> answers_;
    std::vector<SeenPut> seen_;
};

// A loopback port that nothing listens on.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

VideoUploadResult Upload(VideoUploadServiceProtocol& service, const std::string& url, std::vector<uint8_t> chunk,
                         std::vector<networking::Progress>* progress = nullptr) {
    auto promise = std::make_shared<std::promise<VideoUploadResult>>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto progressMutex = std::make_shared<std::mutex>();
    service.upload(std::move(chunk), *networking::URL::URLWithString(url), std::string("TASK-1"),
                   progress ? UploadProgress([progress, progressMutex](const networking::Progress& p) {
                       std::lock_guard lock(*progressMutex);
                       progress->push_back(p);
                   })
                            : UploadProgress(),
                   [promise, calls](VideoUploadResult result) {
                       if (calls->fetch_add(1) == 0) promise->set_value(std::move(result));
                   });
    std::future<VideoUploadResult> future = promise->get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the upload did not complete";
        return VideoUploadFailure(ServiceFailure(ServiceError::unknown));
    }
    VideoUploadResult result = future.get();
    EXPECT_EQ(calls->load(), 1);
    return result;
}

// What a result is, for comparing in a table: "etag:<value>", "service:<code>", "aws:<code>" or
// "unknown:<code>".
std::string Describe(const VideoUploadResult& result) {
    if (const auto* etag = std::get_if<std::string>(&result)) return "etag:" + *etag;
    const auto& failure = std::get<VideoUploadFailure>(result);
    if (const auto* service = std::get_if<ServiceFailure>(&failure))
        return (service->isUnableToPerformRequest() ? "session:" : "service:") + std::to_string(service->code());
    const auto& error = std::get<VideoUploadServiceError>(failure);
    if (error.kind() == VideoUploadServiceError::Kind::aws) return "aws:" + error.awsError()->identifier;
    return "unknown:" + std::to_string(error.error()->code);
}

const char* kExpiredXML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code><Message>Request has expired"
    "</Message><RequestId>4442587FB7D0A2F9</RequestId><HostId>h</HostId></Error>";

TEST(VideoUploadService, AnswersOfTheStorageBecomeETagsOrTypedErrors) {
    StorageServer storage;
    nt::NetworkAvailabilityScope network(true);
    VideoUploadService service(storage.session(), nullptr);

    const struct {
        const char* name;
        StorageAnswer answer;
        std::string expected;
    } cases[] = {
        {"ETag", {200, "", "text/plain", {{"ETag", "\"a1b2\""}}}, "etag:\"a1b2\""},
        {"etag", {200, "", "text/plain", {{"etag", "\"c3\""}}}, "etag:\"c3\""},
        {"ETAG", {200, "", "text/plain", {{"ETAG", "W/\"d4\""}}}, "etag:W/\"d4\""},
        {"no ETag", {200, "", "text/plain", {}}, "service:0"},
        {"expired", {403, kExpiredXML, "application/xml", {}}, "aws:AccessDenied"},
        {"no RequestId",
         {403, "<Error><Code>AccessDenied</Code><Message>m</Message></Error>", "application/xml", {}},
         "service:2"},
        {"nested Code",
         {403, "<Error><E><Code>A</Code><Message>m</Message><RequestId>r</RequestId></E></Error>", "application/xml",
          {}},
         "service:2"},
        {"other root",
         {403, "<Fault><Code>A</Code><Message>m</Message><RequestId>r</RequestId></Fault>", "application/xml", {}},
         "service:2"},
        {"plain 500", {500, "Internal Server Error", "text/plain", {}}, "service:2"},
    };
    int part = 0;
    for (const auto& c : cases) {
        const std::string path = "/bucket/part" + std::to_string(++part);
        storage.answer(path, c.answer);
        const VideoUploadResult result = Upload(service, storage.URL(path + "?partNumber=1&uploadId=u"), {1, 2, 3});
        EXPECT_EQ(Describe(result), c.expected) << c.name;
    }

    // The expired address comes back with the refusal.
    storage.answer("/bucket/expired", {403, kExpiredXML, "application/xml", {}});
    const std::string expired = storage.URL("/bucket/expired?X-Amz-Expires=300");
    const VideoUploadResult result = Upload(service, expired, {9});
    const auto& error = std::get<VideoUploadServiceError>(std::get<VideoUploadFailure>(result));
    EXPECT_EQ(error.url()->absoluteString(), expired);
    EXPECT_EQ(error.awsError()->message, "Request has expired");
    EXPECT_EQ(error.awsError()->requestID, "4442587FB7D0A2F9");
    EXPECT_TRUE(error.awsError()->marksExpiredAddress());
}

TEST(VideoUploadService, TheChunkGoesAsItIsToThePresignedAddress) {
    StorageServer storage;
    VideoUploadService service(storage.session(), nullptr);
    storage.answer("/bucket/video.mp4", {200, "", "text/plain", {{"ETag", "\"e\""}}});
    std::vector<uint8_t> chunk(256 * 1024);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 131 + 7);
    const std::string target =
        "/bucket/video.mp4?partNumber=3&uploadId=x~y.z&X-Amz-Signature=ab%2Fcd%3D&X-Amz-Credential=A%2F1";
    // Plain http in the address still goes over TLS.
    std::string url = storage.URL(target);
    url.replace(0, 5, "http");
    std::vector<networking::Progress> progress;
    EXPECT_EQ(Describe(Upload(service, url, chunk, &progress)), "etag:\"e\"");

    const std::vector<SeenPut> seen = storage.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].target, target);
    EXPECT_EQ(seen[0].body, std::string(chunk.begin(), chunk.end()));
    EXPECT_EQ(seen[0].contentType, "application/octet-stream");
    EXPECT_EQ(seen[0].cookie, "");
    EXPECT_EQ(seen[0].csrf, "");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().totalUnitCount, static_cast<int64_t>(chunk.size()));
}

TEST(VideoUploadService, FailedConnectionsAndRefusedRequests) {
    const std::string closed = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/bucket/p?x=1";
    StorageServer storage;
    VideoUploadService service(storage.session(), nullptr);
    {
        // A closed port on a working network keeps its own code, which the mapper does not know.
        nt::NetworkAvailabilityScope network(true);
        EXPECT_EQ(Describe(Upload(service, closed, {1})), "unknown:" + std::to_string(networking::kURLErrorCannotConnectToHost));
    }
    {
        nt::NetworkAvailabilityScope network(false);
        EXPECT_EQ(Describe(Upload(service, closed, {1})), "service:1");  // notConnected
    }

    // A refused request completes before upload returns, on the calling thread.
    class RefusingSession final : public networking::LONetworkSessionProtocol {
    public:
        bool enqueueRequest(const networking::LORequestPtr&, networking::NetworkError*) override { return false; }
        void cancelAllRequests() override {}
        void cancelAllRequestsWithTag(const std::string&) override {}
        std::vector<networking::LOHTTPCookie> httpCookies() const override { return {}; }
        void removeSessionCookies() override {}
    };
    VideoUploadService refused(std::make_shared<RefusingSession>(), nullptr);
    std::optional<VideoUploadResult> result;
    refused.upload({1}, *networking::URL::URLWithString(closed), std::nullopt, {},
                   [&result](VideoUploadResult r) { result = std::move(r); });
    ASSERT_TRUE(result);
    EXPECT_EQ(Describe(*result), "session:-1");
}

TEST(VideoUploadService, CancellingTheTaskTagStopsItsChunks) {
    // The storage holds the answer until released, so the chunk is still running when its tag is cancelled.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    nt::TestCertificates certificates;
    nt::TestServer server(certificates.Certificate(), certificates.Key(), {}, [released](httplib::Server& s) {
        s.Put("/bucket/slow", [released](const httplib::Request&, httplib::Response& res) {
            released.wait_for(std::chrono::seconds(20));
            res.set_header("ETag", "\"late\"");
        });
    });
    auto cookies = std::make_shared<nt::TestCookieStorage>();
    auto session = networking::LONetworkSession::initWithHTTPSessionManager(
        networking::LOHTTPSessionManager::initWithCookieStorage(cookies, std::make_shared<nt::TestCSRFTokenManager>(),
                                                                10, 20, "LorimoTest/1.0"),
        cookies);
    VideoUploadService service(session, nullptr);
    auto promise = std::make_shared<std::promise<VideoUploadResult>>();
    service.upload({1, 2}, *networking::URL::URLWithString(server.URL("/bucket/slow")), std::string("TASK-1"), {},
                   [promise](VideoUploadResult r) { promise->set_value(std::move(r)); });
    session->cancelAllRequestsWithTag("TASK-1");
    std::future<VideoUploadResult> future = promise->get_future();
    const bool done = future.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release->set_value();
    ASSERT_TRUE(done);
    EXPECT_EQ(Describe(future.get()), "unknown:" + std::to_string(networking::kURLErrorCancelled));
}

}  // namespace
}  // namespace lorimo::exporting
