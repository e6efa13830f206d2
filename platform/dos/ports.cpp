// pc::PortOut/PortIn: the I/O ports (the VGA DAC).
#include "platform/pc.h"

namespace pc {

void PortOut(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "d"(port)); }

uint8_t PortIn(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "d"(port));
    return value;
}

}  // namespace pc
