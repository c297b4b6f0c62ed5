#include "foundation/HTTPRequest.h"

#include <cstring>
#include <ostream>

#include "foundation/Stream.h"

namespace lorimo {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsUnreserved(unsigned char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsReserved(unsigned char c) {
    return c != 0 && std::strchr("!#$&'()*+,/:;=?@[]", c) != nullptr;
}

bool IsAllowedInURL(unsigned char c) {
    return IsUnreserved(c) || IsReserved(c);
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendEscaped(std::string& out, unsigned char c) {
    out += '%';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
}

// Copies an allowed byte, escapes any other.
void AppendNormalized(std::string& out, unsigned char c) {
    if (IsAllowedInURL(c))
        out += static_cast<char>(c);
    else
        AppendEscaped(out, c);
}

}  // namespace

std::string EscapeDispositionName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::ostream& operator<<(std::ostream& os, HTTPResponseCode code) {
    return os << "HTTPResponseCode(" << static_cast<int32_t>(code) << ")";
}

HTTPResponse::HTTPResponse(int32_t c, const void* data, uint32_t length) : code(static_cast<HTTPResponseCode>(c)) {
    if (data != nullptr && length > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        body.assign(bytes, bytes + length);
    }
}

bool HTTPRequest::Write(Stream& stream) const {
    stream.WriteString(url);
    stream.WriteInt(method);
    stream.WriteInt(static_cast<int32_t>(headers.size()));
    for (const auto& [name, value] : headers) {
        stream.WriteString(name);
        stream.WriteString(value);
    }
    stream.WriteString(body);
    return true;
}

bool HTTPRequest::Read(Stream& stream) {
    // A string is an int32 count and that many bytes; a count beyond the remaining bytes means
    // the data ended or is damaged, and nothing is allocated for it.
    auto readString = [&stream](std::string& out) {
        int32_t n = 0;
        if (stream.ReadInt(n) != 4 || n < 0 || n > stream.GetSize() - stream.Tell()) return false;
        std::string text(static_cast<size_t>(n), '\0');
        if (n > 0 && stream.Read(text.data(), static_cast<uint32_t>(n)) != n) return false;
        out = std::move(text);
        return true;
    };
    std::string newUrl, newBody;
    int32_t newMethod = 0, count = 0;
    if (!readString(newUrl) || stream.ReadInt(newMethod) != 4 || stream.ReadInt(count) != 4 || count < 0) return false;
    HTTPHeaders newHeaders;
    // The count is not trusted for a reservation; reading stops at the first short read.
    for (int32_t i = 0; i < count; ++i) {
        std::string name, value;
        if (!readString(name) || !readString(value)) return false;
        newHeaders[std::move(name)] = std::move(value);
    }
    if (!readString(newBody)) return false;
    url = std::move(newUrl);
    method = newMethod;
    headers = std::move(newHeaders);
    body = std::move(newBody);
    return true;
}

const char* GetHTTPMethodName(int32_t method) {
    return method == kHTTPMethodGet ? "GET" : "POST";
}

bool IsRetryableHTTPStatus(int32_t code) {
    switch (code) {
    case 500:
    case 501:
    case 502:
    case 503:
    case 504:
    case 511:
    case 999:
        return true;
    default:
        return false;
    }
}

HTTPRequest CreateMultipartRequest(const std::string& url, const HTTPHeaders& fields, HTTPHeaders headers,
                                   const std::string& fileFieldName, const std::string& fileName,
                                   std::string_view fileBytes) {
    std::vector<std::pair<std::string, const std::string*>> escapedFields;
    escapedFields.reserve(fields.size());
    for (const auto& [name, value] : fields) escapedFields.emplace_back(EscapeDispositionName(name), &value);
    const std::string escapedFileField = EscapeDispositionName(fileFieldName);
    const std::string escapedFileName = EscapeDispositionName(fileName);

    // The delimiter is CRLF "--" boundary; a boundary that occurs anywhere in the data could end
    // a part early, so lengthen it until it occurs nowhere.
    auto occursInData = [&](const std::string& boundary) {
        if (fileBytes.find(boundary) != std::string_view::npos) return true;
        if (escapedFileField.find(boundary) != std::string::npos) return true;
        if (escapedFileName.find(boundary) != std::string::npos) return true;
        for (const auto& [name, value] : escapedFields) {
            if (name.find(boundary) != std::string::npos || value->find(boundary) != std::string::npos) return true;
        }
        return false;
    };
    std::string boundary = kMultipartBoundary;
    for (uint32_t n = 0; occursInData(boundary); ++n) {
        boundary = std::string(kMultipartBoundary) + "-";
        uint32_t v = n;
        do {
            boundary += kHexDigits[v & 15];
            v >>= 4;
        } while (v != 0);
    }

    headers.emplace("Content-Type", "multipart/form-data; boundary=" + boundary);

    std::string body;
    body.reserve(fileBytes.size() + 256);
    for (const auto& [name, value] : escapedFields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        body += *value;
        body += "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + escapedFileField + "\"; filename=\"" + escapedFileName +
            "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body.append(fileBytes.data(), fileBytes.size());
    body += "\r\n--" + boundary + "--\r\n";

    return HTTPRequest(url, kHTTPMethodPost, std::move(headers), std::move(body));
}

std::string URLEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c))
            out += ch;
        else
            AppendEscaped(out, c);
    }
    return out;
}

std::string URLDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int state = 0;
    char d = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (state == 0) {
            if (ch == '%')
                state = 1;
            else
                out += ch;
        } else if (state == 1) {
            if (HexValue(c) >= 0) {
                d = ch;
                state = 2;
            } else {
                out += '%';
                out += ch;
                state = 0;
            }
        } else {
            if (HexValue(c) >= 0) {
                out += static_cast<char>(HexValue(static_cast<unsigned char>(d)) * 16 + HexValue(c));
                state = 0;
            } else {
                out += '%';
                out += d;
                if (ch == '%') {
                    state = 1;
                } else {
                    out += ch;
                    state = 0;
                }
            }
        }
    }
    if (state == 1) out += '%';
    if (state == 2) {
        out += '%';
        out += d;
    }
    return out;
}

std::string NormalizeURL(std::string_view url) {
    std::string out;
    out.reserve(url.size() + 16);
    int state = 0;
    char d = 0;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (state == 0) {
            if (ch == '%')
                state = 1;
            else
                AppendNormalized(out, c);
        } else if (state == 1) {
            if (HexValue(c) >= 0) {
                d = ch;
                state = 2;
            } else {
                out += '%';
                AppendNormalized(out, c);
                state = 0;
            }
        } else {
            if (HexValue(c) >= 0) {
                const auto b = static_cast<unsigned char>(HexValue(static_cast<unsigned char>(d)) * 16 + HexValue(c));
                if (IsUnreserved(b))
                    out += static_cast<char>(b);
                else
                    AppendEscaped(out, b);
                state = 0;
            } else {
                out += '%';
                out += d;
                if (ch == '%') {
                    state = 1;
                } else {
                    AppendNormalized(out, c);
                    state = 0;
                }
            }
        }
    }
    if (state == 1) out += '%';
    if (state == 2) {
        out += '%';
        out += d;
    }
    return out;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(separator);
        out += parts[i];
    }
    return out;
}

std::string EncodeFormParameters(const HTTPHeaders& params) {
    std::vector<std::string> pairs;
    pairs.reserve(params.size());
    for (const auto& [name, value] : params) pairs.push_back(URLEncode(name) + "=" + URLEncode(value));
    return JoinStrings(pairs, "&");
}

std::string JoinFormParameters(const HTTPHeaders& params) {
    std::vector<std::string> pairs;
    pairs.reserve(params.size());
    for (const auto& [name, value] : params) pairs.push_back(name + "=" + value);
    return JoinStrings(pairs, "&");
}

}  // namespace lorimo
