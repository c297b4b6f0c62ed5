#pragma once
// The two small immutable objects that complete a request: how its body is supplied
// (LORequestInput) and where its answer goes (LOResponseOutput). Both are shared, never copied:
// a copy of either is the same object.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frameworks/networking/HTTPMessages.h"

namespace lorimo::networking {

class LORequestInput;
class LOResponseOutput;
using LORequestInputPtr = std::shared_ptr<const LORequestInput>;
using LOResponseOutputPtr = std::shared_ptr<const LOResponseOutput>;

class LORequestInput {
public:
    // Attaches the body to the URL request being built; false (with the error filled when one is
    // given) refuses, which makes the request unbuildable.
    using Handler = std::function<bool(URLRequest& request, NetworkError* error)>;

    static LORequestInputPtr initWithHandler(Handler handler);

    static LORequestInputPtr inputWithData(std::vector<uint8_t> bytes);
    // The string's UTF-8 bytes.
    static LORequestInputPtr inputWithString(const std::string& text);
    // The body stream becomes a new stream reading the file.
    static LORequestInputPtr inputWithFileAtPath(const std::string& path);
    static LORequestInputPtr inputWithStream(std::shared_ptr<InputStream> stream);
    // The object's compact JSON text as body bytes. Nothing, and the error untouched, for a value
    // that is no JSON document (the top level must be an object or an array, and every number
    // finite).
    static LORequestInputPtr inputWithJSON(const Json::Value& object, NetworkError* error);

    bool attachToURLRequest(URLRequest& request, NetworkError* error) const;

    // "<LORequestInput: 1a2b3c4d> data: <68656c6c 6f>"
    std::string description() const;
    const std::string& sourceDescription() const { return sourceDescription_; }

private:
    LORequestInput(Handler handler, std::string sourceDescription);

    Handler handler_;
    std::string sourceDescription_;
};

class LOResponseOutput {
public:
    enum Type : uint64_t { memory = 0, file = 1, temporaryFile = 2 };
    enum Format : uint64_t { data = 0, string = 1, json = 2 };

    static LOResponseOutputPtr outputWithFilePath(const std::string& filePath, uint64_t type, uint64_t format);
    static LOResponseOutputPtr outputToMemoryWithFormat(uint64_t format);
    static LOResponseOutputPtr outputToFileAtPath(const std::string& filePath);
    // A file output (type file) at a new path in the temporary directory; the file is not made.
    static LOResponseOutputPtr outputToTemporaryFile();

    uint64_t type() const { return type_; }
    uint64_t format() const { return format_; }
    const std::string& filePath() const { return filePath_; }

    // "<LOResponseOutput: 1a2b3c4d> to: memory, format: json"
    std::string description() const;

private:
    LOResponseOutput(std::string filePath, uint64_t type, uint64_t format)
        : type_(type), format_(format), filePath_(std::move(filePath)) {}

    uint64_t type_;
    uint64_t format_;
    std::string filePath_;
};

// "<ClassName: 1a2b3c4d>": the class name and the low 32 bits of the object's address.
std::string ObjectDescriptionPrefix(const char* className, const void* object);

}  // namespace lorimo::networking
