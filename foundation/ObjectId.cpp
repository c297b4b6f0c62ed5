#include "foundation/ObjectId.h"

namespace lorimo {

namespace {
uint32_t g_nextObjectSerial = 1;
}

ObjectId NextObjectId() {
    return ObjectId(g_nextObjectSerial++, 1);
}

}  // namespace lorimo
