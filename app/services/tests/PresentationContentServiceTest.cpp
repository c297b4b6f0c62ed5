// The presentation-content client against a TLS loopback server.

#include <gtest/gtest.h>

#include <QThread>

#include "app/services/PresentationContentService.h"
#include "app/services/tests/ServiceClientTestSupport.h"
#include "foundation/Config.h"

namespace lorimo::services {
namespace {

using test::Answer;
using test::Awaited;
using test::ServiceServer;

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), value)) << text;
    return value;
}

std::vector<std::string> Keys(const Json::Value& object) { return object.getMemberNames(); }

const char* kMeta = R"({"oid": "new", "storage_name": "s", "title": "T", "description": "", "public": false,
    "created_at": "c", "modified_at": "m", "showcase_prohibited": false, "copyright": 0,
    "copyright_as_str": "", "schema_version": "0", "schema_version_name": "olvar", "is_new": true,
    "absolute_landing_url": "https://lorimo.com/p", "absolute_mobile_landing_url": "https://lorimo.com/m",
    "tags": []})";

template <class T>
ServiceResult<T> Call(const std::function<void(ServiceCompletion<T>)>& call) {
    Awaited<ServiceResult<T>> awaited;
    call(awaited.completion());
    EXPECT_TRUE(awaited.wait());
    return awaited.value.value_or(ServiceResult<T>(ServiceFailure(ServiceError::unknown)));
}

TEST(PresentationContentService, UpdateBodiesCarryExactlyTheGivenKeys) {
    ServiceServer server;
    auto service = PresentationContentService::create(server.session(), server.host());

    struct Case {
        const char* name;
        PresentationContentUpdate update;
        std::vector<std::string> keys;  // sorted
    };
    PresentationContentUpdate contentOnly;
    contentOnly.contentVersion = 7;
    contentOnly.content = Parse(R"({"slides": [1, 2]})");
    PresentationContentUpdate uploadOnly;
    uploadOnly.videoUpload = UpdatePresentationNimboVideoUpload{{{"e", 1}}, 1080};
    uploadOnly.excludeContentFromResponse = true;
    PresentationContentUpdate everything = contentOnly;
    everything.meta = UpdatePresentationMeta{"o", "New title", std::nullopt, NimboPrivacy::hidden, std::nullopt, {}};
    everything.videoUploadUrlCount = 3;
    everything.regenerateVideoUpload = true;
    const Case cases[] = {
        {"content only", contentOnly, {"contentUpdate", "excludeContentFromResponse", "nimboVideoRegenerateUpload"}},
        {"upload only", uploadOnly, {"excludeContentFromResponse", "nimboVideoRegenerateUpload", "nimboVideoUploadUpdate"}},
        {"everything", everything,
         {"contentUpdate", "excludeContentFromResponse", "metaUpdate", "nimboVideoRegenerateUpload",
          "videoUploadUrlCount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Call<PresentationContent>([&](auto done) {
            service->updatePresentationContent("abc", c.update, "tag-1", std::move(done));
        });
        EXPECT_TRUE(std::holds_alternative<PresentationContent>(result));
        test::ReceivedRequest sent = server.received().back();
        EXPECT_EQ(sent.method, "PATCH");
        EXPECT_EQ(sent.target, "/api/v5/presentation-content/abc/");
        EXPECT_EQ(sent.headers["content-type"], "application/json");
        EXPECT_EQ(sent.headers["x-csrftoken"], "csrf-secret");
        const Json::Value body = Parse(sent.body);
        EXPECT_EQ(Keys(body), c.keys);
        if (body.isMember("contentUpdate")) {
            EXPECT_EQ(body["contentUpdate"], Parse(R"({"version": 7, "content": {"slides": [1, 2]}})"));
        }
        if (body.isMember("metaUpdate")) {
            EXPECT_EQ(body["metaUpdate"], Parse(R"({"oid": "o", "title": "New title", "privacy": "hidden"})"));
            EXPECT_EQ(body["videoUploadUrlCount"], 3);
            EXPECT_EQ(body["nimboVideoRegenerateUpload"], true);
        }
        if (body.isMember("nimboVideoUploadUpdate")) {
            EXPECT_EQ(body["nimboVideoUploadUpdate"],
                      Parse(R"({"multipart_upload_completed_parts": [{"etag": "e", "part_number": 1}],
                                "vertical_resolution": 1080})"));
            EXPECT_EQ(body["excludeContentFromResponse"], true);
        }
    }
}

TEST(PresentationContentService, CreateSendsMetaContentAndTheEmptyWorkflowHeader) {
    ServiceServer server;
    server.answer("/api/v5/presentation-content/from-meta-and-content/",
                  Answer{200, std::string(R"({"meta": )") + kMeta +
                                  R"(, "video_upload": {"id": "v", "key": "k", "urls": ["https://u/1"]}})"});
    auto session = std::make_shared<test::RecordingSession>(server.session());
    auto service = PresentationContentService::create(session, server.host());
    CreatePresentationMeta meta{"My video", "about", SchemaVersion::olvar, NimboPrivacy::private_,
                                NimboCopright::allRightsReserved, std::vector<std::string>{"one", "two"}};
    const auto result = Call<CreateFromContentResponse>(
        [&](auto done) { service->createPresentation(meta, Parse(R"({"nimbo_lite": {}})"), "t", std::move(done)); });
    ASSERT_TRUE(std::holds_alternative<CreateFromContentResponse>(result));
    const auto& created = std::get<CreateFromContentResponse>(result);
    EXPECT_EQ(created.meta.oid, "new");
    ASSERT_TRUE(created.videoUpload);
    EXPECT_EQ(created.videoUpload->urls, std::vector<std::string>{"https://u/1"});

    test::ReceivedRequest sent = server.received().back();
    EXPECT_EQ(sent.method, "POST");
    // The test server does not keep header fields without a value; the client's request shows it
    // (the HTTP client sends an empty value as "Name;" to libcurl).
    ASSERT_EQ(session->requests.size(), 1u);
    EXPECT_EQ(session->requests[0]->headers, (std::map<std::string, std::string>{
                                                 {"Content-Type", "application/json"},
                                                 {"X-LorimoNimboVideoWorkflow", ""}}));
    EXPECT_EQ(session->requests[0]->tag, "t");
    EXPECT_TRUE(session->requests[0]->sendsCSRFToken);
    EXPECT_EQ(sent.headers["content-type"], "application/json");
    EXPECT_EQ(Parse(sent.body), Parse(R"({"meta": {"title": "My video", "description": "about",
        "schema_version": "0", "privacy": "private", "copyright": 0, "tags": ["one", "two"]},
        "content": {"nimbo_lite": {}}})"));
}

TEST(PresentationContentService, ReadsAndQueriesGoWhereTheyShould) {
    ServiceServer server;
    auto service = PresentationContentService::create(server.session(), server.host());

    // An oid holding "/" or "?" stays one path segment.
    auto fetched = Call<PresentationContent>([&](auto done) { service->fetchPresentationContent("a/b?c", std::move(done)); });
    EXPECT_TRUE(std::holds_alternative<PresentationContent>(fetched));
    test::ReceivedRequest sent = server.received().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/api/v5/presentation-content/a%2Fb%3Fc/");
    EXPECT_FALSE(sent.hasHeader("x-csrftoken"));

    Call<CreateFromContentResponse>([&](auto done) { service->fetchVideoUploadURLs("x", std::nullopt, "t", std::move(done)); });
    EXPECT_EQ(server.received().back().target, "/api/v5/presentation-content/x/?exclude_content=1&fields=video_upload");
    Call<CreateFromContentResponse>([&](auto done) { service->fetchVideoUploadURLs("x", 60, "t", std::move(done)); });
    EXPECT_EQ(server.received().back().target,
              "/api/v5/presentation-content/x/?exclude_content=1&fields=video_upload&video_upload_expiry=60");

    server.answer("/api/v5/presentation-content/video-onboarding/", Answer{200, R"({"url": null})"});
    auto onboarding = Call<OnboardingExperimentResponse>(
        [&](auto done) { service->fetchOnboardingExperiment("en", 3, std::nullopt, std::move(done)); });
    ASSERT_TRUE(std::holds_alternative<OnboardingExperimentResponse>(onboarding));
    EXPECT_FALSE(std::get<OnboardingExperimentResponse>(onboarding).url);
    EXPECT_FALSE(std::get<OnboardingExperimentResponse>(onboarding).bucket);
    sent = server.received().back();
    EXPECT_EQ(sent.target, "/api/v5/presentation-content/video-onboarding/?lang=en&nimbo_document_version=3");
    EXPECT_EQ(sent.headers["x-csrftoken"], "csrf-secret");
}

TEST(PresentationContentService, FailuresBecomeServiceErrors) {
    ServiceServer server;
    auto service = PresentationContentService::create(server.session(), server.host());
    struct Case {
        Answer answer;
        ServiceError error;
    } cases[] = {
        {Answer{200, R"({"bucket": "a"})"}, ServiceError::badResponse},
        {Answer{200, "not json", "text/plain"}, ServiceError::badResponse},
        {Answer{500, "{}"}, ServiceError::serverOutage},
        {Answer{404, "{}"}, ServiceError::serverOutage},
    };
    for (const Case& c : cases) {
        server.answer("/api/v5/presentation-content/video-onboarding/", c.answer);
        auto result = Call<OnboardingExperimentResponse>(
            [&](auto done) { service->fetchOnboardingExperiment("en", 3, std::nullopt, std::move(done)); });
        ASSERT_TRUE(std::holds_alternative<ServiceFailure>(result)) << c.answer.body;
        EXPECT_EQ(std::get<ServiceFailure>(result), ServiceFailure(c.error)) << c.answer.body;
    }
}

TEST(PresentationContentService, AClosedPortIsUnknownAndNoNetworkIsNotConnected) {
    ServiceServer server;  // for the application object and certificates
    const auto closed = ServiceHost::init("https://127.0.0.1:1");
    auto service = PresentationContentService::create(server.session(), closed);
    for (const bool online : {true, false}) {
        networking::test::NetworkAvailabilityScope scope(online);
        auto result = Call<PresentationContent>([&](auto done) { service->fetchPresentationContent("x", std::move(done)); });
        ASSERT_TRUE(std::holds_alternative<ServiceFailure>(result));
        EXPECT_EQ(std::get<ServiceFailure>(result),
                  ServiceFailure(online ? ServiceError::unknown : ServiceError::notConnected));
    }
}

TEST(PresentationContentService, ARefusedRequestCompletesBeforeTheCallReturns) {
    auto session = std::make_shared<test::RefusingSession>();
    auto service = PresentationContentService::create(session, ServiceHost::init("https://lorimo.test"));
    std::optional<ServiceResult<CreateFromContentResponse>> outcome;
    service->createPresentation(CreatePresentationMeta{"t", {}, {}, {}, {}, {}}, Json::Value(Json::objectValue),
                                std::nullopt, [&](auto result) { outcome = std::move(result); });
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(std::holds_alternative<ServiceFailure>(*outcome));
    EXPECT_TRUE(std::get<ServiceFailure>(*outcome).isUnableToPerformRequest());
    EXPECT_EQ(session->offered, 1);
}

TEST(PresentationContentService, CancellingACallersTagLeavesTheUntaggedReadRunning) {
    ServiceServer server;
    auto service = PresentationContentService::create(server.session(), server.host());
    const std::string path = "/api/v5/presentation-content/abc/";
    server.answer(path, Answer{200, std::string(R"({"meta": )") + kMeta + "}"});
    server.hold(path);

    Awaited<ServiceResult<PresentationContent>> read, update;
    service->fetchPresentationContent("abc", read.completion());
    PresentationContentUpdate change;
    change.excludeContentFromResponse = true;
    service->updatePresentationContent("abc", change, "caller-tag", update.completion());
    // Both requests are at the server, waiting for their answers.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return server.received().size() == 2; }));

    server.session()->cancelAllRequestsWithTag("caller-tag");
    ASSERT_TRUE(update.wait());
    EXPECT_EQ(std::get<ServiceFailure>(*update.value), ServiceFailure(ServiceError::unknown));  // cancelled: -999
    EXPECT_FALSE(read.value);

    server.release();
    ASSERT_TRUE(read.wait());
    ASSERT_TRUE(std::holds_alternative<PresentationContent>(*read.value));
    EXPECT_EQ(std::get<PresentationContent>(*read.value).meta->oid, "new");
}

TEST(PresentationContentService, AnAnswerForAClientThatIsGoneIsDropped) {
    ServiceServer server;
    auto service = PresentationContentService::create(server.session(), server.host());
    bool called = false;
    service->fetchPresentationContent("x", [&](auto) { called = true; });
    service.reset();
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return !server.received().empty(); }));
    QThread::msleep(50);
    test::ProcessPostedEvents();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace lorimo::services
