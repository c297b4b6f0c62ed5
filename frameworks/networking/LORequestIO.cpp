#include "frameworks/networking/LORequestIO.h"

#include <json/writer.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/UnicodeUtil.h"

namespace lorimo::networking {

namespace {

constexpr size_t kDescribedLength = 256;

// Bytes as hexadecimal in groups of four: "<68656c6c 6f>".
std::string DescribeBytes(const uint8_t* bytes, size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "<";
    for (size_t i = 0; i < size; ++i) {
        if (i > 0 && i % 4 == 0) out.push_back(' ');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0xf]);
    }
    out.push_back('>');
    return out;
}

std::string DescribeData(const std::vector<uint8_t>& bytes) {
    const size_t shown = std::min(bytes.size(), kDescribedLength);
    return "data: " + DescribeBytes(bytes.data(), shown) + (bytes.size() > kDescribedLength ? "..." : "");
}

// The first `count` characters of UTF-8 text (whole sequences), and whether any remain.
std::string_view LeadingCharacters(std::string_view text, size_t count, bool& more) {
    size_t end = 0;
    size_t characters = 0;
    while (end < text.size() && characters < count) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        ++characters;
    }
    more = end < text.size();
    return text.substr(0, end);
}

bool IsJSONValue(const Json::Value& value, int depth) {
    if (depth > 512) return false;
    switch (value.type()) {
        case Json::realValue: return std::isfinite(value.asDouble());
        case Json::stringValue: return IsValidUtf8(value.asString());
        case Json::arrayValue:
            for (const Json::Value& item : value) {
                if (!IsJSONValue(item, depth + 1)) return false;
            }
            return true;
        case Json::objectValue:
            for (const std::string& name : value.getMemberNames()) {
                if (!IsValidUtf8(name) || !IsJSONValue(value[name], depth + 1)) return false;
            }
            return true;
        default: return true;
    }
}

}  // namespace

std::string ObjectDescriptionPrefix(const char* className, const void* object) {
    char address[16];
    std::snprintf(address, sizeof(address), "%08x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(object) & 0xffffffffu));
    return std::string("<") + className + ": " + address + ">";
}

LORequestInput::LORequestInput(Handler handler, std::string sourceDescription)
    : handler_(std::move(handler)), sourceDescription_(std::move(sourceDescription)) {}

LORequestInputPtr LORequestInput::initWithHandler(Handler handler) {
    return LORequestInputPtr(new LORequestInput(std::move(handler), {}));
}

LORequestInputPtr LORequestInput::inputWithData(std::vector<uint8_t> bytes) {
    std::string description = DescribeData(bytes);
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return LORequestInputPtr(new LORequestInput(
        [shared](URLRequest& request, NetworkError*) {
            request.HTTPBody = *shared;
            return true;
        },
        std::move(description)));
}

LORequestInputPtr LORequestInput::inputWithString(const std::string& text) {
    bool more = false;
    const std::string_view shown = LeadingCharacters(text, kDescribedLength, more);
    std::string description = "string: " + std::string(shown) + (more ? "..." : "");
    auto bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
    return LORequestInputPtr(new LORequestInput(
        [bytes](URLRequest& request, NetworkError*) {
            request.HTTPBody = *bytes;
            return true;
        },
        std::move(description)));
}

LORequestInputPtr LORequestInput::inputWithFileAtPath(const std::string& path) {
    return LORequestInputPtr(new LORequestInput(
        [path](URLRequest& request, NetworkError*) {
            request.HTTPBody.reset();
            request.HTTPBodyStream = MakeFileInputStream(path);
            return true;
        },
        "file: " + path));
}

LORequestInputPtr LORequestInput::inputWithStream(std::shared_ptr<InputStream> stream) {
    std::string description = "inputStream: " + (stream ? stream->description() : std::string("(null)"));
    return LORequestInputPtr(new LORequestInput(
        [stream](URLRequest& request, NetworkError*) {
            request.HTTPBody.reset();
            request.HTTPBodyStream = stream;
            return true;
        },
        std::move(description)));
}

LORequestInputPtr LORequestInput::inputWithJSON(const Json::Value& object, NetworkError*) {
    if (!object.isObject() && !object.isArray()) return nullptr;
    if (!IsJSONValue(object, 0)) return nullptr;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, object);
    return inputWithData(std::vector<uint8_t>(text.begin(), text.end()));
}

bool LORequestInput::attachToURLRequest(URLRequest& request, NetworkError* error) const {
    return handler_ ? handler_(request, error) : false;
}

std::string LORequestInput::description() const {
    return ObjectDescriptionPrefix("LORequestInput", this) + " " + sourceDescription_;
}

LOResponseOutputPtr LOResponseOutput::outputWithFilePath(const std::string& filePath, uint64_t type,
                                                         uint64_t format) {
    return LOResponseOutputPtr(new LOResponseOutput(filePath, type, format));
}

LOResponseOutputPtr LOResponseOutput::outputToMemoryWithFormat(uint64_t format) {
    return outputWithFilePath({}, memory, format);
}

LOResponseOutputPtr LOResponseOutput::outputToFileAtPath(const std::string& filePath) {
    return outputWithFilePath(filePath, file, data);
}

LOResponseOutputPtr LOResponseOutput::outputToTemporaryFile() {
    static thread_local boost::uuids::random_generator generator;
    std::string unique = boost::uuids::to_string(generator());
    for (char& c : unique) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    std::error_code ec;
    std::filesystem::path directory = std::filesystem::temp_directory_path(ec);
    if (ec) directory = "/tmp";
    return outputToFileAtPath((directory / unique).string());
}

std::string LOResponseOutput::description() const {
    static const char* const kTypes[] = {"memory", "file", "temp file"};
    static const char* const kFormats[] = {"data", "string", "json"};
    const std::string typeName = type_ < 3 ? kTypes[type_] : std::to_string(type_);
    const std::string formatName = format_ < 3 ? kFormats[format_] : std::to_string(format_);
    return ObjectDescriptionPrefix("LOResponseOutput", this) + " to: " + typeName + ", format: " + formatName;
}

}  // namespace lorimo::networking
