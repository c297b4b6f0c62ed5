#include "engine/application/Uuid.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "foundation/Log.h"

namespace lorimo::nimbo {
namespace {

bool ReadKernelRandom(uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(bytes + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool ReadDeviceRandom(uint8_t* bytes, size_t size) {
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    return done == size;
}

void FillFromClocks(uint8_t* bytes, size_t size) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> guard(mutex);
    static std::mt19937_64 generator = [] {
        std::seed_seq seed{uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()),
                           uint64_t(std::chrono::system_clock::now().time_since_epoch().count()),
                           uint64_t(std::hash<std::thread::id>()(std::this_thread::get_id())),
                           uint64_t(::getpid())};
        return std::mt19937_64(seed);
    }();
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(generator() >> 24);
}

}  // namespace

std::string GenerateUuid() {
    boost::uuids::uuid id{};
    if (!ReadKernelRandom(id.data, id.size()) && !ReadDeviceRandom(id.data, id.size())) {
        Log(LOG_ERROR, kLogChannel, "GenerateUuid: no random source could be read; using a clock-seeded generator");
        FillFromClocks(id.data, id.size());
    }
    id.data[8] = uint8_t((id.data[8] & 0x3F) | 0x80);  // variant 10
    id.data[6] = uint8_t((id.data[6] & 0x0F) | 0x40);  // version 4
    return boost::uuids::to_string(id);
}

}  // namespace lorimo::nimbo
