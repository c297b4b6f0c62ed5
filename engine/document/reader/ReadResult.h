#pragma once
// The outcome of reading a presentation document: whether it failed (with the first error's
// message) and whether data that the schema does not know was met and kept.

#include <string>
#include <utility>

namespace lorimo::tinyldom2 {

class ReadResult {
public:
    ReadResult() = default;

    // A failed result carrying `message`.
    static ReadResult error(std::string message) {
        ReadResult r;
        r.setError(std::move(message));
        return r;
    }

    // Empty unless the reading failed.
    const std::string& message() const { return message_; }
    bool failed() const { return failed_; }
    // Set when the reader kept a field, constructor or enumeration value the schema does not
    // know. It does not mean success.
    bool metUnknownData() const { return metUnknownData_; }

    void setError(std::string message) {
        message_ = std::move(message);
        failed_ = true;
    }
    void markUnknownData() { metUnknownData_ = true; }

    // Folds in a sub-reader's result: keeps the first message, never clears a flag.
    void merge(ReadResult&& other) {
        if (message_.empty()) message_ = std::move(other.message_);
        failed_ = failed_ || other.failed_;
        metUnknownData_ = metUnknownData_ || other.metUnknownData_;
    }

private:
    std::string message_;
    bool failed_ = false;
    bool metUnknownData_ = false;
};

}  // namespace lorimo::tinyldom2
