// pc::CommandTail on the virtual PC: the tail the options give, cut as DOS would cut it.
#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace pc {

uint8_t CommandTail(char* dst, uint8_t room) {
    const std::string& tail = vpc::TheMachine().options.commandTail;
    size_t len = std::min<size_t>({tail.size(), 127, room});
    std::memcpy(dst, tail.data(), len);
    return static_cast<uint8_t>(len);
}

}  // namespace pc
