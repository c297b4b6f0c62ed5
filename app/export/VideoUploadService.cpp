#include "app/export/VideoUploadService.h"

#include "frameworks/networking/LORequest.h"

namespace lorimo::exporting {

PlatformError VideoUploadFailureError(const VideoUploadFailure& failure) {
    if (const auto* service = std::get_if<services::ServiceFailure>(&failure)) return PlatformError::from(*service);
    return std::get<VideoUploadServiceError>(failure).asPlatformError();
}

VideoUploadFailure VideoUploadService::FailureFor(const networking::NetworkError& error, const networking::URL& url) {
    // The framework keeps a refused answer's body as it arrived (bytes), or as text.
    std::string body;
    if (error.responseData) {
        if (const auto* text = std::get_if<std::string>(&*error.responseData)) body = *text;
        if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&*error.responseData))
            body.assign(bytes->begin(), bytes->end());
    }
    if (!body.empty()) {
        AWSVideoUploadErrorParser parser;
        if (parser.parse(body))
            if (std::optional<AWSVideoUploadError> aws = parser.error())
                return VideoUploadServiceError::aws(std::move(*aws), url);
    }
    const services::ServiceError mapped = services::ServiceErrorCodeMapper::error(error.code);
    if (mapped != services::ServiceError::unknown) return services::ServiceFailure(mapped);
    networking::NetworkError received = error;
    // The request holds the handlers that hold this failure's receiver: no cycle through it.
    received.request.reset();
    return VideoUploadServiceError::unknown(std::move(received));
}

void VideoUploadService::upload(std::vector<uint8_t> chunk, const networking::URL& url,
                                const std::optional<std::string>& tag, UploadProgress progress,
                                VideoUploadCompletion completion) {
    auto request = networking::LORequest::init();
    // No endpoint: the presigned address is asked for as it is, its query untouched.
    request->baseURL = url;
    request->method = networking::LORequest::PUT;
    request->headers = {{"Content-Type", "application/octet-stream"}};
    request->input = networking::LORequestInput::inputWithData(std::move(chunk));
    request->output = networking::LOResponseOutput::outputToMemoryWithFormat(networking::LOResponseOutput::string);
    // The session sends the CSRF token only to the service's own host, never to storage hosts; a
    // presigned address needs no session cookie either.
    request->sendsCSRFToken = true;
    request->attachCookies = false;
    request->tag = tag;
    if (progress) request->setOnUploadProgress(std::move(progress));

    auto shared = std::make_shared<VideoUploadCompletion>(std::move(completion));
    request->setOnSuccess([shared](const std::shared_ptr<const networking::HTTPURLResponse>& response,
                                   const networking::ResponseObject&) {
        std::optional<std::string> etag;
        if (response) etag = response->headers.value("ETag");
        if (etag)
            (*shared)(std::move(*etag));
        else
            (*shared)(VideoUploadFailure(services::ServiceFailure(services::ServiceError::badResponse)));
    });
    request->setOnError([shared, url](const std::shared_ptr<const networking::HTTPURLResponse>&,
                                      const networking::NetworkError& error) { (*shared)(FailureFor(error, url)); });
    if (networkSession_->enqueueRequest(request, nullptr)) return;
    request->setOnSuccess({});
    request->setOnError({});
    request->setOnUploadProgress({});
    (*shared)(VideoUploadFailure(services::ServiceFailure(services::NetworkSessionError::unableToPerformRequest)));
}

}  // namespace lorimo::exporting
