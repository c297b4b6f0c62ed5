#pragma once
// Downloading a web-product presentation from the maker's document storage: a read token from the
// main service names the document's storage URL and the authorization to present there; the
// answer is the revision (4 bytes, big-endian) followed by the XML as one zlib stream.
// Completions arrive on the main thread (ServiceRequest.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/ServiceRequest.h"

namespace lorimo::services {

struct LorimoDocumentResponse {
    std::string xml;
    uint32_t revision = 0;

    // Nothing for a body under 4 bytes, a stream that does not inflate (bad data, a wrong
    // Adler-32, or more than maxInflatedBytes of text) or text that is not UTF-8.
    static std::optional<LorimoDocumentResponse> init(const std::vector<uint8_t>& data, uint64_t maxInflatedBytes);
};

using DownloadProgress = std::function<void(const networking::Progress&)>;

class StorageServiceProtocol {
public:
    virtual ~StorageServiceProtocol() = default;
    // The request's tag (to cancel it through the network session), or nothing when none was sent.
    virtual std::optional<std::string> download(const networking::LOServiceTokenProtocol& token,
                                                ServiceCompletion<LorimoDocumentResponse> completion,
                                                DownloadProgress progress) = 0;
};

// Where the storage service lives: the first label of the token's host between a fixed prefix and
// the storage domain, and how much XML one document may inflate to.
struct StorageSettings {
    std::string hostPrefix;
    std::string domain = ".storage.lorimo.com";
    uint64_t maxInflatedBytes = 256ull * 1024 * 1024;
};

class VellitService final : public StorageServiceProtocol, public std::enable_shared_from_this<VellitService> {
public:
    static std::shared_ptr<VellitService> create(std::string supportedLDOMVersion,
                                                 std::shared_ptr<networking::LONetworkSessionProtocol> networkSession,
                                                 StorageSettings settings = {});

    std::optional<std::string> download(const networking::LOServiceTokenProtocol& token,
                                        ServiceCompletion<LorimoDocumentResponse> completion,
                                        DownloadProgress progress) override;

    // The token URL with its host replaced by the storage host; nothing without a host.
    std::optional<networking::URL> storageURL(const networking::URL& tokenURL) const;

private:
    VellitService(std::string supportedLDOMVersion, std::shared_ptr<networking::LONetworkSessionProtocol> session,
                  StorageSettings settings)
        : supportedLDOMVersion_(std::move(supportedLDOMVersion)), networkSession_(std::move(session)),
          settings_(std::move(settings)) {}

    std::string supportedLDOMVersion_;
    std::shared_ptr<networking::LONetworkSessionProtocol> networkSession_;
    StorageSettings settings_;
};

// The client of the main service's read tokens (implemented with the other token users).
class TokenServiceProtocol {
public:
    virtual ~TokenServiceProtocol() = default;
    virtual void fetchToken(const std::string& endpoint, const std::optional<std::string>& tag,
                            ServiceCompletion<std::shared_ptr<const networking::LOServiceTokenProtocol>> completion) = 0;
};

class LorimoXMLDownloadServiceProtocol {
public:
    virtual ~LorimoXMLDownloadServiceProtocol() = default;
    // The XML (nothing on failure), its revision (0 without XML) and the error, if any.
    using Completion = std::function<void(std::optional<std::string> xml, uint32_t revision,
                                          std::optional<ServiceFailure> error)>;
    virtual void downloadXML(const std::string& oid, DownloadProgress progress, Completion completion) = 0;
};

class LorimoXMLDownloadService final : public LorimoXMLDownloadServiceProtocol,
                                       public std::enable_shared_from_this<LorimoXMLDownloadService> {
public:
    static constexpr const char* kStorageTokenEndpoint = "/api/v4/presentation/%@/token/read_presentation/";

    static std::shared_ptr<LorimoXMLDownloadService> create(std::string storageTokenEndpoint,
                                                            std::shared_ptr<TokenServiceProtocol> tokenService,
                                                            std::shared_ptr<StorageServiceProtocol> storageService);

    void downloadXML(const std::string& oid, DownloadProgress progress, Completion completion) override;

private:
    LorimoXMLDownloadService(std::string endpoint, std::shared_ptr<TokenServiceProtocol> tokenService,
                             std::shared_ptr<StorageServiceProtocol> storageService)
        : storageTokenEndpoint_(std::move(endpoint)), tokenService_(std::move(tokenService)),
          storageService_(std::move(storageService)) {}

    std::string storageTokenEndpoint_;
    std::shared_ptr<TokenServiceProtocol> tokenService_;
    std::shared_ptr<StorageServiceProtocol> storageService_;
};

}  // namespace lorimo::services
