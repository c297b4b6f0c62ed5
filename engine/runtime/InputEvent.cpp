#include "engine/runtime/InputEvent.h"

#include <cstring>

namespace lorimo {
namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

}  // namespace

std::vector<InputEvent> MakeTextInputEvents(std::string_view utf8) {
    // A longer text than one record holds arrives as several records rather than being dropped.
    std::vector<InputEvent> events;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t end = pos;
        while (end < utf8.size()) {
            size_t length = SequenceLength(static_cast<unsigned char>(utf8[end]));
            if (end + length > utf8.size()) length = 1;
            if (end - pos + length > kInputTextCapacity - 1) break;
            end += length;
        }
        InputEvent event(kInputTextInput);
        std::memcpy(event.text.text, utf8.data() + pos, end - pos);
        events.push_back(event);
        pos = end;
    }
    return events;
}

}  // namespace lorimo
