// The seam functions under the names the linker's --wrap leaves them: the probes call through these.
#pragma once
#include "platform/pc.h"

extern "C" {
void __real__ZN2pc5Int10ERNS_4RegsEPvt(pc::Regs& r, void* block, uint16_t blockLen);
uint16_t __real__ZN2pc8FileOpenEPKchRt(const char* path, uint8_t access, uint16_t& handle);
uint16_t __real__ZN2pc8FileReadEtPvtRt(uint16_t handle, void* dst, uint16_t len, uint16_t& error);
uint16_t __real__ZN2pc9FileCloseEt(uint16_t handle);
}
