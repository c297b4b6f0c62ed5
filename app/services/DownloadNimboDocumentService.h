#pragma once
// The storage family's client for documents of the program's own format, and its answer: where a
// downloaded document was put. Registered with the other service clients; it offers no download
// operation yet, because nothing in the program downloads such documents.

#include <memory>
#include <utility>

#include "frameworks/networking/LONetworkSession.h"
#include "frameworks/networking/URL.h"

namespace lorimo::services {

// A downloaded own-format document: its location on disk. Immutable.
class NimboDocumentResponse {
public:
    explicit NimboDocumentResponse(networking::URL fileURL) : fileURL_(std::move(fileURL)) {}
    const networking::URL& fileURL() const { return fileURL_; }

private:
    networking::URL fileURL_;
};

class DownloadNimboDocumentServiceProtocol {
public:
    virtual ~DownloadNimboDocumentServiceProtocol() = default;
};

class DownloadNimboDocumentService final : public DownloadNimboDocumentServiceProtocol {
public:
    explicit DownloadNimboDocumentService(std::shared_ptr<networking::LONetworkSessionProtocol> networkSession)
        : networkSession_(std::move(networkSession)) {}
    const std::shared_ptr<networking::LONetworkSessionProtocol>& networkSession() const { return networkSession_; }

private:
    std::shared_ptr<networking::LONetworkSessionProtocol> networkSession_;
};

}  // namespace lorimo::services
