#include "app/services/PresentationContentService.h"

#include <cmath>

namespace lorimo::services {

namespace {

constexpr const char* kPrefix = "/api/v5/presentation-content/";

std::string ContentPath(const std::string& oid) { return kPrefix + PathSegment(oid) + "/"; }

}  // namespace

std::optional<OnboardingExperimentResponse> OnboardingExperimentResponse::read(RecordReader& r) {
    OnboardingExperimentResponse o;
    o.url = r.url("url", false);
    o.bucket = r.integer("bucket", false);
    return r.ok() ? std::optional(std::move(o)) : std::nullopt;
}

std::shared_ptr<PresentationContentService> PresentationContentService::create(
    std::shared_ptr<networking::LONetworkSessionProtocol> networkSession,
    std::shared_ptr<const ServiceHostProtocol> presentationServiceHost) {
    return std::shared_ptr<PresentationContentService>(
        new PresentationContentService(std::move(networkSession), std::move(presentationServiceHost)));
}

networking::LORequestPtr PresentationContentService::request(const std::string& endpoint) const {
    auto request = MakeServiceRequest(*presentationServiceHost_, endpoint);
    request->headers["Content-Type"] = "application/json";
    return request;
}

template <class T>
void PresentationContentService::send(const networking::LORequestPtr& request, ServiceCompletion<T> completion) {
    SendServiceRequest<T>(*networkSession_, request, weak_from_this(), &DecodeJSONAnswer<T>, std::move(completion));
}

void PresentationContentService::fetchPresentationContent(const std::string& oid,
                                                          ServiceCompletion<PresentationContent> completion) {
    // Never tagged: cancelling a caller's tag leaves the read running.
    send(request(ContentPath(oid)), std::move(completion));
}

void PresentationContentService::createPresentation(const CreatePresentationMeta& meta, const Json::Value& content,
                                                    const std::optional<std::string>& tag,
                                                    ServiceCompletion<CreateFromContentResponse> completion) {
    auto r = request(std::string(kPrefix) + "from-meta-and-content/");
    r->method = networking::LORequest::POST;
    r->headers["X-LorimoNimboVideoWorkflow"] = "";
    r->sendsCSRFToken = true;
    r->tag = tag;
    Json::Value body(Json::objectValue);
    body["meta"] = meta.toJSON();
    body["content"] = content;
    r->input = JSONInput(body);
    if (!r->input) {
        // Content that is no JSON document is not sent; the caller hears of a request not taken.
        completion(ServiceFailure(NetworkSessionError::unableToPerformRequest));
        return;
    }
    send(r, std::move(completion));
}

Json::Value PresentationContentService::UpdateBody(const PresentationContentUpdate& update) {
    Json::Value body(Json::objectValue);
    if (update.meta) body["metaUpdate"] = update.meta->toJSON();
    if (update.content) {
        Json::Value contentUpdate(Json::objectValue);
        contentUpdate["version"] = static_cast<Json::Int64>(update.contentVersion);
        contentUpdate["content"] = *update.content;
        body["contentUpdate"] = std::move(contentUpdate);
    }
    if (update.videoUpload) body["nimboVideoUploadUpdate"] = update.videoUpload->toJSON();
    body["excludeContentFromResponse"] = update.excludeContentFromResponse;
    body["nimboVideoRegenerateUpload"] = update.regenerateVideoUpload;
    if (update.videoUploadUrlCount) body["videoUploadUrlCount"] = static_cast<Json::Int64>(*update.videoUploadUrlCount);
    return body;
}

void PresentationContentService::updatePresentationContent(const std::string& oid,
                                                           const PresentationContentUpdate& update,
                                                           const std::optional<std::string>& tag,
                                                           ServiceCompletion<PresentationContent> completion) {
    auto r = request(ContentPath(oid));
    r->method = networking::LORequest::PATCH;
    r->sendsCSRFToken = true;
    r->tag = tag;
    r->input = JSONInput(UpdateBody(update));
    if (!r->input) {
        completion(ServiceFailure(NetworkSessionError::unableToPerformRequest));
        return;
    }
    send(r, std::move(completion));
}

void PresentationContentService::fetchVideoUploadURLs(const std::string& oid, std::optional<double> expiry,
                                                      const std::optional<std::string>& tag,
                                                      ServiceCompletion<CreateFromContentResponse> completion) {
    auto r = request(ContentPath(oid));
    r->tag = tag;
    r->parameters = Json::Value(Json::objectValue);
    r->parameters["fields"] = "video_upload";
    r->parameters["exclude_content"] = true;
    if (expiry && std::isfinite(*expiry)) r->parameters["video_upload_expiry"] = *expiry;
    send(r, std::move(completion));
}

void PresentationContentService::fetchOnboardingExperiment(const std::string& languageCode, int64_t documentVersion,
                                                           const std::optional<std::string>& tag,
                                                           ServiceCompletion<OnboardingExperimentResponse> completion) {
    auto r = request(std::string(kPrefix) + "video-onboarding/");
    r->sendsCSRFToken = true;
    r->tag = tag;
    r->parameters = Json::Value(Json::objectValue);
    r->parameters["lang"] = languageCode;
    r->parameters["nimbo_document_version"] = static_cast<Json::Int64>(documentVersion);
    send(r, std::move(completion));
}

}  // namespace lorimo::services
