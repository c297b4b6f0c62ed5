#pragma once
// Form uploads to the storage service: the "multipart/form-data" body (the one builder; media,
// document-asset and slide-deck uploads all use it), the storage's XML answer to a form upload,
// and reading a body stream to its end.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/networking/HTTPMessages.h"
#include "frameworks/networking/URL.h"

namespace lorimo::exporting {

// For every parameter (in the map's order): "--<boundary>" CRLF, `Content-Disposition: form-data;
// name="<key>"` CRLF CRLF, the value, CRLF; then the file: "--<boundary>" CRLF,
// `Content-Disposition: form-data; name="<field>"; filename="<file name>"` CRLF, "Content-Type:
// <MIME type>" CRLF CRLF, the bytes unchanged, CRLF; and "--<boundary>--" with no line end.
// A double quote, CR or LF in a key, the field name or the file name is written as %22, %0D or %0A,
// so a name cannot end its quotes or its header line. Callers send it with "Content-Type:
// multipart/form-data; boundary=<boundary>", a fresh UUID as boundary.
std::vector<uint8_t> multipartFormBody(const std::string& boundary, const std::map<std::string, std::string>& parameters,
                                       const std::string& fieldName, const std::string& fileName,
                                       const std::string& mimeType, const std::vector<uint8_t>& fileBytes);

// The storage's answer to a form upload: <PostResponse> with <Location>, <Bucket>, <Key> and <ETag>.
struct MediaUploadResponse {
    networking::URL location;
    std::string bucket;
    std::string key;
    std::string eTag;  // as sent, quotes kept

    // Nothing when the text is not XML, the root is not "PostResponse", one of the four direct
    // children is missing or has no text, or "Location" is not an http or https URL. The first
    // child of each name is read, with all the text inside it.
    static std::optional<MediaUploadResponse> fromXML(const std::string& text);
};

// Every byte of the stream, read 1024 at a time until it ends; nothing when a read fails.
std::optional<std::vector<uint8_t>> readToEnd(networking::InputStream& stream);

}  // namespace lorimo::exporting
