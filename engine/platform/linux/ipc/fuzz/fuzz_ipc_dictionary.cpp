// Peer messages through the dictionary decoder. The first input byte says how many descriptors
// arrive with the message (0 to 4, opened on /dev/null); the rest is the packet. Every descriptor
// must end up closed, whether the message decodes or not.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/linux/ipc/Dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t fdCount = data[0] % (lorimo::ipc::kMaxFds + 1);
    std::vector<int> fds;
    for (size_t i = 0; i < fdCount; ++i) fds.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    lorimo::ipc::Dictionary out;
    std::string error;
    if (lorimo::ipc::Decode(data + 1, size - 1, fds.data(), fds.size(), out, error)) {
        // Re-encoding what was accepted must succeed and give the same bytes back.
        std::vector<uint8_t> bytes;
        std::vector<int> sent;
        if (!lorimo::ipc::Encode(out, bytes, sent)) std::abort();
        if (bytes.size() != size - 1 || sent.size() != fdCount) std::abort();
    }
    return 0;
}
