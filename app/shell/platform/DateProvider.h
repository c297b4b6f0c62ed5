#pragma once

// The current date, behind an interface so that code which stamps or compares dates can be given a
// fixed one in tests.

#include <chrono>

namespace lorimo::shell {

class DateProviderProtocol {
public:
    virtual ~DateProviderProtocol() = default;
    virtual std::chrono::system_clock::time_point currentDate() const = 0;
};

class DateProvider final : public DateProviderProtocol {
public:
    std::chrono::system_clock::time_point currentDate() const override { return std::chrono::system_clock::now(); }
};

}  // namespace lorimo::shell
