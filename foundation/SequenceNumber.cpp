#include "foundation/SequenceNumber.h"

namespace lorimo {

namespace {
int32_t g_sequenceNumber = 1;
}

int32_t NextSequenceNumber() { return g_sequenceNumber++; }

}  // namespace lorimo
