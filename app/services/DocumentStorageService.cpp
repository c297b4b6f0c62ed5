#include "app/services/DocumentStorageService.h"

#include <QUrl>
#include <QUuid>

#include "foundation/UnicodeUtil.h"
#include "foundation/Zlib.h"

namespace lorimo::services {

namespace {

// The storage request is described by the token, at the rewritten URL.
class StorageToken final : public networking::LOServiceTokenProtocol {
public:
    StorageToken(networking::URL url, std::string header) : url_(std::move(url)), header_(std::move(header)) {}
    networking::URL url() const override { return url_; }
    uint64_t method() const override { return networking::LORequest::GET; }
    std::string header() const override { return header_; }

private:
    networking::URL url_;
    std::string header_;
};

}  // namespace

std::optional<LorimoDocumentResponse> LorimoDocumentResponse::init(const std::vector<uint8_t>& data,
                                                                   uint64_t maxInflatedBytes) {
    if (data.size() < 4) return std::nullopt;
    const uint32_t revision = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) |
                              uint32_t{data[3]};
    std::vector<uint8_t> inflated;
    if (!zlib::DecompressBounded(data.data() + 4, data.size() - 4, maxInflatedBytes, inflated)) return std::nullopt;
    std::string xml(inflated.begin(), inflated.end());
    if (!IsValidUtf8(xml)) return std::nullopt;
    return LorimoDocumentResponse{std::move(xml), revision};
}

std::shared_ptr<VellitService> VellitService::create(std::string supportedLDOMVersion,
                                                     std::shared_ptr<networking::LONetworkSessionProtocol> session,
                                                     StorageSettings settings) {
    return std::shared_ptr<VellitService>(
        new VellitService(std::move(supportedLDOMVersion), std::move(session), std::move(settings)));
}

std::optional<networking::URL> VellitService::storageURL(const networking::URL& tokenURL) const {
    QUrl url(QString::fromStdString(tokenURL.absoluteString()), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString label = url.host().section('.', 0, 0);
    url.setHost(QString::fromStdString(settings_.hostPrefix) + label + QString::fromStdString(settings_.domain),
                QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return networking::URL::URLWithString(url.toString(QUrl::FullyEncoded).toStdString());
}

std::optional<std::string> VellitService::download(const networking::LOServiceTokenProtocol& token,
                                                   ServiceCompletion<LorimoDocumentResponse> completion,
                                                   DownloadProgress progress) {
    const std::optional<networking::URL> url = storageURL(token.url());
    if (!url) {
        completion(ServiceFailure(ServiceError::badResponse));
        return std::nullopt;
    }
    auto request = networking::LORequest::requestWithToken(StorageToken(*url, token.header()));
    request->endpoint.reset();
    request->sslPolicy = networking::LORequest::secure;
    request->attachCookies = true;
    request->sendsCSRFToken = false;
    request->headers = {{"X-LdomVersion", supportedLDOMVersion_}, {"authorization", token.header()}};
    request->output = networking::LOResponseOutput::outputToMemoryWithFormat(networking::LOResponseOutput::data);
    const std::string tag = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    request->tag = tag;
    if (progress) {
        auto shared = std::make_shared<DownloadProgress>(std::move(progress));
        std::weak_ptr<const void> owner = weak_from_this();
        request->setOnDownloadProgress([owner, shared](const networking::Progress& value) {
            PostToMainThread(owner, [shared, value] { (*shared)(value); });
        });
    }
    const uint64_t limit = settings_.maxInflatedBytes;
    SendServiceRequest<LorimoDocumentResponse>(
        *networkSession_, request, weak_from_this(),
        [limit](const std::vector<uint8_t>& bytes) { return LorimoDocumentResponse::init(bytes, limit); },
        std::move(completion));
    return tag;
}

std::shared_ptr<LorimoXMLDownloadService> LorimoXMLDownloadService::create(
    std::string storageTokenEndpoint, std::shared_ptr<TokenServiceProtocol> tokenService,
    std::shared_ptr<StorageServiceProtocol> storageService) {
    return std::shared_ptr<LorimoXMLDownloadService>(new LorimoXMLDownloadService(
        std::move(storageTokenEndpoint), std::move(tokenService), std::move(storageService)));
}

void LorimoXMLDownloadService::downloadXML(const std::string& oid, DownloadProgress progress, Completion completion) {
    std::string path = storageTokenEndpoint_;
    const size_t placeholder = path.find("%@");
    if (placeholder != std::string::npos) path.replace(placeholder, 2, PathSegment(oid));
    std::weak_ptr<LorimoXMLDownloadService> weak = weak_from_this();
    tokenService_->fetchToken(
        path, std::nullopt,
        [weak, progress = std::move(progress), completion = std::move(completion)](
            ServiceResult<std::shared_ptr<const networking::LOServiceTokenProtocol>> result) mutable {
            const std::shared_ptr<LorimoXMLDownloadService> self = weak.lock();
            if (!self) return;
            if (const ServiceFailure* failure = std::get_if<ServiceFailure>(&result)) {
                completion(std::nullopt, 0, *failure);
                return;
            }
            const auto& token = std::get<0>(result);
            if (!token) {
                completion(std::nullopt, 0, ServiceFailure(ServiceError::badResponse));
                return;
            }
            self->storageService_->download(
                *token,
                [completion](ServiceResult<LorimoDocumentResponse> download) {
                    if (auto* response = std::get_if<LorimoDocumentResponse>(&download))
                        completion(std::move(response->xml), response->revision, std::nullopt);
                    else
                        completion(std::nullopt, 0, std::get<ServiceFailure>(download));
                },
                std::move(progress));
        });
}

}  // namespace lorimo::services
