#include "frameworks/networking/HTTPMessages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/platform/linux/http/HTTPText.h"

namespace lorimo::networking {

void HTTPHeaderFields::set(const std::string& name, const std::string& value) {
    auto first = std::find_if(fields_.begin(), fields_.end(),
                              [&](const auto& field) { return platform::EqualsIgnoreCase(field.first, name); });
    if (first == fields_.end()) {
        fields_.emplace_back(name, value);
        return;
    }
    first->second = value;
    fields_.erase(std::remove_if(first + 1, fields_.end(),
                                 [&](const auto& field) { return platform::EqualsIgnoreCase(field.first, name); }),
                  fields_.end());
}

void HTTPHeaderFields::add(const std::string& name, const std::string& value) {
    fields_.emplace_back(name, value);
}

void HTTPHeaderFields::remove(std::string_view name) {
    std::erase_if(fields_, [&](const auto& field) { return platform::EqualsIgnoreCase(field.first, name); });
}

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const {
    for (const auto& [fieldName, fieldValue] : fields_) {
        if (platform::EqualsIgnoreCase(fieldName, name)) return fieldValue;
    }
    return std::nullopt;
}

std::vector<std::string> HTTPHeaderFields::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [fieldName, fieldValue] : fields_) {
        if (platform::EqualsIgnoreCase(fieldName, name)) out.push_back(fieldValue);
    }
    return out;
}

std::string HTTPURLResponse::MIMEType() const {
    const std::string contentType = headers.value("Content-Type").value_or("");
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
    const size_t begin = type.find_first_not_of(" \t");
    type.erase(0, begin == std::string::npos ? type.size() : begin);
    for (char& c : type) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return type;
}

namespace {

class FileInputStream final : public InputStream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    ~FileInputStream() override {
        if (fd_ >= 0) close(fd_);
    }

    int64_t read(uint8_t* buffer, size_t size) override {
        if (fd_ < 0) {
            if (failed_) return -1;
            fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                failed_ = true;
                return -1;
            }
        }
        while (true) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return n;
            if (errno != EINTR) return -1;
        }
    }

    int64_t length() const override {
        struct stat info {};
        if (stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
        return static_cast<int64_t>(info.st_size);
    }

    std::string description() const override { return "<FileInputStream: " + path_ + ">"; }

private:
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace

std::shared_ptr<InputStream> MakeFileInputStream(const std::string& path) {
    return std::make_shared<FileInputStream>(path);
}

}  // namespace lorimo::networking
