#include "app/services/ServiceRequest.h"

#include <QByteArray>

namespace lorimo::services {

std::string PathSegment(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

networking::LORequestPtr MakeServiceRequest(const ServiceHostProtocol& host, const std::string& endpoint) {
    auto request = networking::LORequest::init();
    request->baseURL = host.url();
    request->endpoint = endpoint;
    request->method = networking::LORequest::GET;
    request->sslPolicy = networking::LORequest::secure;
    request->attachCookies = true;
    request->sendsCSRFToken = false;
    request->output = networking::LOResponseOutput::outputToMemoryWithFormat(networking::LOResponseOutput::data);
    return request;
}

}  // namespace lorimo::services
