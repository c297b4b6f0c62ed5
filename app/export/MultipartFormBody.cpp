#include "app/export/MultipartFormBody.h"

#include <tinyxml2.h>

#include "app/export/XMLText.h"
#include "foundation/HTTPRequest.h"

namespace lorimo::exporting {

namespace {

void Append(std::vector<uint8_t>& body, const std::string& text) { body.insert(body.end(), text.begin(), text.end()); }

}  // namespace

std::vector<uint8_t> multipartFormBody(const std::string& boundary, const std::map<std::string, std::string>& parameters,
                                       const std::string& fieldName, const std::string& fileName,
                                       const std::string& mimeType, const std::vector<uint8_t>& fileBytes) {
    std::vector<uint8_t> body;
    for (const auto& [key, value] : parameters) {
        Append(body, "--" + boundary + "\r\n");
        Append(body, "Content-Disposition: form-data; name=\"" + EscapeDispositionName(key) + "\"\r\n\r\n");
        Append(body, value + "\r\n");
    }
    Append(body, "--" + boundary + "\r\n");
    Append(body, "Content-Disposition: form-data; name=\"" + EscapeDispositionName(fieldName) + "\"; filename=\"" +
                     EscapeDispositionName(fileName) + "\"\r\n");
    Append(body, "Content-Type: " + mimeType + "\r\n\r\n");
    body.insert(body.end(), fileBytes.begin(), fileBytes.end());
    Append(body, "\r\n");
    Append(body, "--" + boundary + "--");
    return body;
}

std::optional<MediaUploadResponse> MediaUploadResponse::fromXML(const std::string& text) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string_view(root->Name()) != "PostResponse") return std::nullopt;
    auto value = [root](const char* name) -> std::optional<std::string> {
        const tinyxml2::XMLElement* element = root->FirstChildElement(name);
        return element ? TextContent(*element) : std::nullopt;
    };
    std::optional<std::string> location = value("Location");
    std::optional<std::string> bucket = value("Bucket");
    std::optional<std::string> key = value("Key");
    std::optional<std::string> eTag = value("ETag");
    if (!location || !bucket || !key || !eTag) return std::nullopt;
    std::optional<networking::URL> url = networking::URL::URLWithString(*location);
    if (!url || !url->isHTTP()) return std::nullopt;
    return MediaUploadResponse{std::move(*url), std::move(*bucket), std::move(*key), std::move(*eTag)};
}

std::optional<std::vector<uint8_t>> readToEnd(networking::InputStream& stream) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[1024];
    for (;;) {
        const int64_t count = stream.read(buffer, sizeof buffer);
        if (count < 0) return std::nullopt;
        if (count == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

}  // namespace lorimo::exporting
