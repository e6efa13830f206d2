// A file that replaces an old one only when it is whole: written under a free temporary name beside it.
#include "kit/new_file.h"

#include "kit/fatal.h"
#include "platform/pc.h"

namespace {

constexpr uint8_t TEMPORARY_NAMES = 11;  // $$$, then $$0 to $$9
constexpr uint8_t MOST_PENDING = 6;
constexpr uint16_t DOS_ERROR_FILE_EXISTS = 80;

NewFile* pending[MOST_PENDING];

void Track(NewFile* file) {
    for (NewFile*& slot : pending)
        if (slot == nullptr) {
            slot = file;
            return;
        }
}

bool CanTrack() {
    for (NewFile* slot : pending)
        if (slot == nullptr) return true;
    return false;
}

void Untrack(NewFile* file) {
    for (NewFile*& slot : pending)
        if (slot == file) slot = nullptr;
}

constexpr uint16_t LONGEST_PATH = 80;

void Terminate(NewFileName& name) { name.data[name.len] = 0; }

// The target with its extension replaced by the attempt's: "$$$", then "$$0" on.
void TemporaryName(const NewFileName& target, uint8_t attempt, NewFileName& temp) {
    uint16_t dot = target.len;
    for (uint16_t i = 0; i < target.len; ++i) {
        if (target.data[i] == '.') dot = i;
        if (target.data[i] == '\\') dot = target.len;
    }
    temp.Clear();
    for (uint16_t i = 0; i < dot; ++i) temp.Put(target.data[i]);
    temp.Put(".$$");
    temp.Put(static_cast<uint8_t>(attempt == 0 ? '$' : '0' + attempt - 1));
    Terminate(temp);
}

const char* Name(const NewFileName& path) { return reinterpret_cast<const char*>(path.data); }

// 0 when no entry of that name exists; DOS_ERROR_ACCESS_DENIED when one does
// (a file, read-only or not, or a directory); any other error of the look.
uint16_t NameTaken(const char* name) {
    uint16_t handle = 0;
    uint16_t error = pc::FileOpen(name, pc::OPEN_READ, handle);
    if (error == 0) {
        pc::FileClose(handle);  // only read: nothing of it waits to be written
        return DOS_ERROR_ACCESS_DENIED;
    }
    return error == DOS_ERROR_FILE_NOT_FOUND ? 0 : error;
}

uint16_t CreateFree(NewFile& file) {
    for (uint8_t attempt = 0; attempt < TEMPORARY_NAMES; ++attempt) {
        TemporaryName(file.target, attempt, file.written);
        uint16_t taken = NameTaken(Name(file.written));
        if (taken == DOS_ERROR_ACCESS_DENIED) continue;
        if (taken != 0) return taken;
        return pc::FileCreate(Name(file.written), file.handle);
    }
    return DOS_ERROR_FILE_EXISTS;
}

}  // namespace

uint16_t StartNewFile(Bytes target, NewFile& file) {
    // An untracked file would outlive a fatal end: refuse it instead.
    if (!CanTrack()) return DOS_ERROR_TOO_MANY_OPEN_FILES;
    file.target.Clear();
    for (uint16_t i = 0; i < target.len && i < LONGEST_PATH; ++i) file.target.Put(target.At(i));
    Terminate(file.target);
    file.inPlace = false;
    uint16_t error = CreateFree(file);
    // Every temporary name is the user's: the directory itself would take a
    // new file, so the old one is not put at risk.
    if (error == DOS_ERROR_FILE_EXISTS) return DOS_ERROR_ACCESS_DENIED;
    if (error == DOS_ERROR_ACCESS_DENIED && pc::FileOpen(Name(file.target), pc::OPEN_READ_WRITE, file.handle) == 0) {
        file.written = file.target;
        file.inPlace = true;
        error = 0;
    }
    file.open = error == 0;
    if (file.open) Track(&file);
    return error;
}

uint16_t ShutNewFile(NewFile& file) {
    if (!file.open) return 0;
    uint16_t error = 0;
    if (file.inPlace) pc::FileWrite(file.handle, nullptr, 0, error);
    file.open = false;
    uint16_t closed = pc::FileClose(file.handle);
    return error != 0 ? error : closed;
}

uint16_t CommitNewFile(NewFile& file) {
    uint16_t error = ShutNewFile(file);
    if (error == 0 && !file.inPlace) {
        error = pc::FileDelete(Name(file.target));
        if (error == DOS_ERROR_FILE_NOT_FOUND) error = 0;
        if (error == 0) {
            error = pc::FileRename(Name(file.written), Name(file.target));
            // Once the old file is gone the temporary file is the only whole
            // copy: a failed rename keeps it.
            Untrack(&file);
            return error;
        }
    }
    if (error != 0) DropNewFile(file);
    Untrack(&file);
    return error;
}

void DropNewFile(NewFile& file) {
    if (file.open) pc::FileClose(file.handle);  // its data is thrown away
    file.open = false;
    if (!file.inPlace) pc::FileDelete(Name(file.written));
    Untrack(&file);
}

void DropPendingNewFiles() {
    for (NewFile* file : pending)
        if (file != nullptr) DropNewFile(*file);
}
