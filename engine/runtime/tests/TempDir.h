#pragma once
// The runtime tests share the general test helper.
#include "foundation/testing/TempDir.h"
