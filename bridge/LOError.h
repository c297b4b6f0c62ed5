#pragma once
// An error as the bridge reports it to the application: the domain it comes from and its code.

#include <cstdint>
#include <string>

namespace lorimo::bridge {

struct LOError {
    std::string domain;
    int64_t code = 0;
    bool operator==(const LOError&) const = default;
};

}  // namespace lorimo::bridge
