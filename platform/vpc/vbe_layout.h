// The VBE blocks' byte offsets for the virtual PC: the core's one description of them.
#pragma once
#include "platform/vbe_blocks.h"

namespace vpc::vbe {
using namespace ::vbe;
}  // namespace vpc::vbe
