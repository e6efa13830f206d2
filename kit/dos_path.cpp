// Zero-terminated copies of byte-string paths for the DOS file services.
#include "kit/dos_path.h"

#include "kit/fatal.h"
#include "platform/pc.h"

const char* TerminatedPath(Bytes path, DosPath& buffer) {
    buffer.Clear();
    // Copying stops at 127 bytes, which keeps the last of the 128 free for the zero.
    for (uint16_t i = 0; i < path.len && buffer.len < sizeof buffer.data - 1; ++i) buffer.Put(path.At(i));
    buffer.data[buffer.len] = 0;
    return reinterpret_cast<const char*>(buffer.data);
}

uint16_t OpenOrCreate(Bytes path) {
    DosPath buffer;
    const char* name = TerminatedPath(path, buffer);
    uint16_t handle = 0;
    uint16_t error = pc::FileOpen(name, pc::OPEN_READ_WRITE, handle);
    if (error == DOS_ERROR_ACCESS_DENIED) error = pc::FileOpen(name, pc::OPEN_READ, handle);
    // Each step tests the latest error, so only a file reported as not found is created; an
    // existing one is never replaced by that call.
    if (error == DOS_ERROR_FILE_NOT_FOUND) error = pc::FileCreate(name, handle);
    if (error != 0) FailFile(error, path);
    return handle;
}
