// pc::File*: DOS handle functions 3Ch, 3Dh, 3Eh, 3Fh and 40h, and 41h and 56h by name.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

// AX after a DOS call: the error code when the carry flag is set.
uint16_t ErrorOf(const IntRegs& r) { return (r.flags & FLAG_CARRY) ? r.ax : 0; }

IntRegs Transfer(uint8_t function, uint16_t handle, const void* buffer, uint16_t len) {
    IntRegs r = {};
    r.ax = static_cast<uint16_t>(function << 8);
    r.bx = handle;
    r.cx = len;
    r.dx = OffsetOf(buffer);
    IntCall(0x21, r);
    return r;
}

}  // namespace

namespace pc {

uint16_t FileOpen(const char* path, uint8_t access, uint16_t& handle) {
    IntRegs r = {};
    r.ax = static_cast<uint16_t>(0x3D00 | access);
    r.dx = OffsetOf(path);
    IntCall(0x21, r);
    handle = r.ax;
    return ErrorOf(r);
}

uint16_t FileCreate(const char* path, uint16_t& handle) {
    IntRegs r = {};
    r.ax = 0x3C00;
    r.cx = 0;  // attributes: a plain file
    r.dx = OffsetOf(path);
    IntCall(0x21, r);
    handle = r.ax;
    return ErrorOf(r);
}

uint16_t FileRead(uint16_t handle, void* dst, uint16_t len, uint16_t& error) {
    IntRegs r = Transfer(0x3F, handle, dst, len);
    error = ErrorOf(r);
    return error ? 0 : r.ax;
}

// With len 0, DOS sets the end of the file at the current position.
uint16_t FileWrite(uint16_t handle, const void* src, uint16_t len, uint16_t& error) {
    IntRegs r = Transfer(0x40, handle, src, len);
    error = ErrorOf(r);
    return error ? 0 : r.ax;
}

uint16_t FileClose(uint16_t handle) {
    IntRegs r = {};
    r.ax = 0x3E00;
    r.bx = handle;
    IntCall(0x21, r);
    return ErrorOf(r);
}

uint16_t FileDelete(const char* path) {
    IntRegs r = {};
    r.ax = 0x4100;
    r.dx = OffsetOf(path);
    IntCall(0x21, r);
    return ErrorOf(r);
}

uint16_t FileRename(const char* from, const char* to) {
    IntRegs r = {};
    r.ax = 0x5600;
    r.dx = OffsetOf(from);
    r.es = OwnSegment();
    r.di = OffsetOf(to);
    IntCall(0x21, r);
    return ErrorOf(r);
}

}  // namespace pc
