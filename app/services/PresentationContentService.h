#pragma once
// The client of the maker's presentation-content interface ("/api/v5/presentation-content/" on
// the main web-service host): read a presentation's meta and content, create one from meta and
// content, update it, ask for fresh video-upload URLs, fetch the video-onboarding experiment.
// Made as a shared object (create); completions arrive on the main thread (ServiceRequest.h).

#include <json/value.h>

#include <memory>
#include <optional>
#include <string>

#include "app/services/PresentationContentRecords.h"
#include "app/services/ServiceRequest.h"

namespace lorimo::services {

struct PresentationContentUpdate {
    std::optional<UpdatePresentationMeta> meta;
    int64_t contentVersion = 0;
    std::optional<Json::Value> content;  // a free-form object
    std::optional<UpdatePresentationNimboVideoUpload> videoUpload;
    bool regenerateVideoUpload = false;
    bool excludeContentFromResponse = false;
    std::optional<int64_t> videoUploadUrlCount;
};

struct OnboardingExperimentResponse {
    std::optional<std::string> url;  // a URL
    std::optional<int64_t> bucket;
    static std::optional<OnboardingExperimentResponse> read(RecordReader& reader);
};

class PresentationContentServiceProtocol {
public:
    virtual ~PresentationContentServiceProtocol() = default;
    virtual void fetchPresentationContent(const std::string& oid, ServiceCompletion<PresentationContent> completion) = 0;
    virtual void createPresentation(const CreatePresentationMeta& meta, const Json::Value& content,
                                    const std::optional<std::string>& tag,
                                    ServiceCompletion<CreateFromContentResponse> completion) = 0;
    virtual void updatePresentationContent(const std::string& oid, const PresentationContentUpdate& update,
                                           const std::optional<std::string>& tag,
                                           ServiceCompletion<PresentationContent> completion) = 0;
    virtual void fetchVideoUploadURLs(const std::string& oid, std::optional<double> expiry,
                                      const std::optional<std::string>& tag,
                                      ServiceCompletion<CreateFromContentResponse> completion) = 0;
    virtual void fetchOnboardingExperiment(const std::string& languageCode, int64_t documentVersion,
                                           const std::optional<std::string>& tag,
                                           ServiceCompletion<OnboardingExperimentResponse> completion) = 0;
};

class PresentationContentService final : public PresentationContentServiceProtocol,
                                         public std::enable_shared_from_this<PresentationContentService> {
public:
    static std::shared_ptr<PresentationContentService> create(
        std::shared_ptr<networking::LONetworkSessionProtocol> networkSession,
        std::shared_ptr<const ServiceHostProtocol> presentationServiceHost);

    void fetchPresentationContent(const std::string& oid, ServiceCompletion<PresentationContent> completion) override;
    void createPresentation(const CreatePresentationMeta& meta, const Json::Value& content,
                            const std::optional<std::string>& tag,
                            ServiceCompletion<CreateFromContentResponse> completion) override;
    void updatePresentationContent(const std::string& oid, const PresentationContentUpdate& update,
                                   const std::optional<std::string>& tag,
                                   ServiceCompletion<PresentationContent> completion) override;
    void fetchVideoUploadURLs(const std::string& oid, std::optional<double> expiry,
                              const std::optional<std::string>& tag,
                              ServiceCompletion<CreateFromContentResponse> completion) override;
    void fetchOnboardingExperiment(const std::string& languageCode, int64_t documentVersion,
                                   const std::optional<std::string>& tag,
                                   ServiceCompletion<OnboardingExperimentResponse> completion) override;

    // The update's JSON body (camel-case keys; the nested records keep their own keys).
    static Json::Value UpdateBody(const PresentationContentUpdate& update);

private:
    PresentationContentService(std::shared_ptr<networking::LONetworkSessionProtocol> networkSession,
                               std::shared_ptr<const ServiceHostProtocol> presentationServiceHost)
        : networkSession_(std::move(networkSession)), presentationServiceHost_(std::move(presentationServiceHost)) {}

    networking::LORequestPtr request(const std::string& endpoint) const;
    template <class T>
    void send(const networking::LORequestPtr& request, ServiceCompletion<T> completion);

    std::shared_ptr<networking::LONetworkSessionProtocol> networkSession_;
    std::shared_ptr<const ServiceHostProtocol> presentationServiceHost_;
};

}  // namespace lorimo::services
