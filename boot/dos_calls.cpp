// The DOS functions the two programs call, served on the FAT12 boot disk.
#include "boot/dos_calls.h"

#include "boot/bios_clock.h"
#include "boot/console.h"
#include "boot/dos_time.h"
#include "boot/fat12.h"
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

// Serves a program's INT 21h calls on the FAT12 disk. DosCall picks a handler by AH; the handlers
// take their arguments from dosFrame and leave the result in AX and the carry flag there, mostly
// through Finish or Fail. Files go to the fat functions, text to the console. Along the way the
// names of written files and the last output line are collected, for reading after the program has
// ended; ResetDosSession clears both.
DosFrame dosFrame;

extern "C" [[noreturn]] void EndProgram(uint8_t status);

namespace {

constexpr uint16_t FIRST_FILE_HANDLE = 5;  // 0-4 are the standard devices
constexpr uint16_t INVALID_FUNCTION = 1;
constexpr uint16_t PATH_LIMIT = 128;
constexpr uint16_t CHUNK = 512;

// Data passes through here in pieces, since the fat calls take a plain pointer while the caller's
// buffer lies in another segment.
uint8_t bounce[CHUNK];
// Indexed by the fat file number, which is the DOS handle less FIRST_FILE_HANDLE.
bool handleOpen[fat::MAX_OPEN_FILES];
WrittenFile written[MAX_WRITTEN_FILES];
uint16_t writtenCount;
// WriteFile gets only a handle, so the name is kept from the open for the list of written files.
char handleName[fat::MAX_OPEN_FILES][WRITTEN_NAME_MAX + 1];
TextBuf<80> lineInProgress, lastLine;

uint16_t Ax() { return static_cast<uint16_t>(dosFrame.eax); }
uint16_t Bx() { return static_cast<uint16_t>(dosFrame.ebx); }
uint16_t Cx() { return static_cast<uint16_t>(dosFrame.ecx); }
uint16_t Dx() { return static_cast<uint16_t>(dosFrame.edx); }
uint16_t Di() { return static_cast<uint16_t>(dosFrame.edi); }
// Keeps the upper half of the register: 0x12345678 set to 5 becomes 0x12340005.
void SetWord(uint32_t& reg, uint16_t v) { reg = (reg & 0xFFFF0000u) | v; }

void Succeed() { dosFrame.flags = static_cast<uint16_t>(dosFrame.flags & ~FLAG_CARRY); }
// Each failed call is noted on the debug port, for the test harness.
void Fail(uint16_t error) {
    TextBuf<48> line;
    line.Put("INT 21h ");
    // AH must be read before the error code replaces AX below.
    line.PutHex(Ax() >> 8);
    line.Put("h error ");
    line.PutDecimal(error);
    DebugLine(line.AsBytes());
    SetWord(dosFrame.eax, error);
    dosFrame.flags |= FLAG_CARRY;
}
void Finish(uint16_t error, uint16_t result) {
    if (error) {
        Fail(error);
    } else {
        SetWord(dosFrame.eax, result);
        Succeed();
    }
}

// A zero-terminated name from the caller's memory; a longer one is cut.
void PathAt(uint16_t seg, uint16_t off, char (&path)[PATH_LIMIT]) {
    // Copies 127 bytes wherever the name ends; what follows its zero is ignored.
    pc::FarRead(seg, off, path, PATH_LIMIT - 1);
    path[PATH_LIMIT - 1] = 0;
}

bool SameText(const char* a, const char* b) {
    // Runs until both names end, so "AB" and "ABC" differ at the zero against the C.
    for (; *a || *b; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return true;
}

void CopyName(char* to, const char* from) {
    uint16_t i = 0;
    for (; from[i] && i < WRITTEN_NAME_MAX; ++i)
        to[i] = from[i] >= 'a' && from[i] <= 'z' ? static_cast<char>(from[i] - 32) : from[i];
    to[i] = 0;
}

int WrittenIndex(const char* name) {
    for (uint16_t i = 0; i < writtenCount; ++i)
        if (SameText(written[i].name, name)) return i;
    return -1;
}

void NoteWritten(const char* name) {
    // A name is listed once, and a full list takes no more.
    if (WrittenIndex(name) >= 0 || writtenCount == MAX_WRITTEN_FILES) return;
    CopyName(written[writtenCount++].name, name);
}

void ForgetWritten(const char* name) {
    int i = WrittenIndex(name);
    if (i < 0) return;
    // The last entry fills the gap, so the list does not keep its order.
    written[i] = written[--writtenCount];
}

// Standard output and error: the screen; the last line is kept for the closing text.
void ScreenWrite(const uint8_t* text, uint16_t len) {
    ConsoleWrite(Bytes(text, len));
    for (uint16_t i = 0; i < len; ++i) {
        // Only a line feed completes a line: "OK" CR LF leaves "OK" in lastLine, and an empty line
        // empties it.
        if (text[i] == '\n') {
            lastLine = lineInProgress;
            lineInProgress.Clear();
        } else if (text[i] != '\r') {
            lineInProgress.Put(text[i]);
        }
    }
}

// Handle 5 is file 0. Gives -1 for a standard device, a number out of range or a file that is not
// open.
int FileOf(uint16_t handle) {
    if (handle < FIRST_FILE_HANDLE) return -1;
    uint16_t file = static_cast<uint16_t>(handle - FIRST_FILE_HANDLE);
    return file < fat::MAX_OPEN_FILES && handleOpen[file] ? file : -1;
}

void Opened(uint16_t error, uint16_t file, const char* path) {
    if (!error) {
        handleOpen[file] = true;
        CopyName(handleName[file], path);
    }
    Finish(error, static_cast<uint16_t>(file + FIRST_FILE_HANDLE));
}

void CreateFile() {
    char path[PATH_LIMIT];
    PathAt(dosFrame.ds, Dx(), path);
    uint16_t file = 0;
    uint16_t error = fat::Create(path, static_cast<uint8_t>(Cx()), file);
    // A created file is listed even if nothing is ever written to it.
    if (!error) NoteWritten(path);
    Opened(error, file, path);
}

void FindOpenFile() {
    char path[PATH_LIMIT];
    PathAt(dosFrame.ds, Dx(), path);
    uint16_t file = 0;
    // Only the low three bits of AL, the access mode, are passed on.
    uint16_t error = fat::Open(path, static_cast<uint8_t>(Ax() & 7), file);
    Opened(error, file, path);
}

void CloseFile() {
    uint16_t handle = Bx();
    // Closing a standard device succeeds and changes nothing.
    if (handle < FIRST_FILE_HANDLE) return Finish(0, Ax());
    int file = FileOf(handle);
    if (file < 0) return Fail(fat::INVALID_HANDLE);
    // The handle is given up first, so it is gone even when fat::Close reports an error.
    handleOpen[file] = false;
    Finish(fat::Close(static_cast<uint16_t>(file)), Ax());
}

// The caller's buffer ends at its segment's end.
uint16_t BoundedLength() {
    // 32 bits wide because DX = 0 leaves 0x10000 bytes. With DX = 0xFFF0 there is room for 16, and
    // a request for 512 is cut to that.
    uint32_t room = 0x10000u - Dx();
    return Cx() < room ? Cx() : static_cast<uint16_t>(room);
}

void ReadFile() {
    if (Bx() < FIRST_FILE_HANDLE) return Finish(0, 0);  // no keyboard input through DOS
    int file = FileOf(Bx());
    if (file < 0) return Fail(fat::INVALID_HANDLE);
    uint16_t len = BoundedLength(), total = 0;
    while (total < len) {
        uint16_t part = static_cast<uint16_t>(len - total < CHUNK ? len - total : CHUNK), done = 0;
        // An error in a later piece fails the whole call, though the earlier pieces are already in
        // the caller's buffer.
        if (uint16_t error = fat::Read(static_cast<uint16_t>(file), bounce, part, done)) return Fail(error);
        pc::FarWrite(dosFrame.ds, static_cast<uint16_t>(Dx() + total), bounce, done);
        total = static_cast<uint16_t>(total + done);
        // A short piece means the end of the file; the call still succeeds, with the smaller
        // count.
        if (done < part) break;
    }
    Finish(0, total);
}

void WriteFile() {
    uint16_t len = BoundedLength();
    if (Bx() == 1 || Bx() == 2) {
        for (uint16_t total = 0; total < len;) {
            uint16_t part = static_cast<uint16_t>(len - total < CHUNK ? len - total : CHUNK);
            pc::FarRead(dosFrame.ds, static_cast<uint16_t>(Dx() + total), bounce, part);
            ScreenWrite(bounce, part);
            total = static_cast<uint16_t>(total + part);
        }
        return Finish(0, len);
    }
    int file = FileOf(Bx());
    // Handles 0, 3 and 4 exist but take no output here, hence a different error from an unknown
    // handle.
    if (file < 0) return Fail(Bx() < FIRST_FILE_HANDLE ? fat::ACCESS_DENIED : fat::INVALID_HANDLE);
    uint16_t total = 0, done = 0;
    // The loop below would never reach fat::Write for an empty write, which in DOS sets the file's
    // length to the current position.
    if (len == 0) return Finish(fat::Write(static_cast<uint16_t>(file), bounce, 0, done), 0);
    while (total < len) {
        uint16_t part = static_cast<uint16_t>(len - total < CHUNK ? len - total : CHUNK);
        pc::FarRead(dosFrame.ds, static_cast<uint16_t>(Dx() + total), bounce, part);
        if (uint16_t error = fat::Write(static_cast<uint16_t>(file), bounce, part, done)) return Fail(error);
        total = static_cast<uint16_t>(total + done);
        // A short write is no error: the caller sees it by AX being less than it asked for.
        if (done < part) break;
    }
    // A file that was opened, not created, joins the list only once bytes have gone into it.
    if (total > 0) NoteWritten(handleName[file]);
    Finish(0, total);
}

void DeleteFile() {
    char path[PATH_LIMIT];
    PathAt(dosFrame.ds, Dx(), path);
    uint16_t error = fat::Remove(path);
    if (!error) ForgetWritten(path);
    Finish(error, Ax());
}

void RenameFile() {
    char from[PATH_LIMIT], to[PATH_LIMIT];
    PathAt(dosFrame.ds, Dx(), from);
    PathAt(dosFrame.es, Di(), to);
    uint16_t error = fat::Rename(from, to);
    if (!error) {
        // The entry keeps its place and takes the new name; a file not yet listed stays out.
        int i = WrittenIndex(from);
        if (i >= 0) CopyName(written[i].name, to);
    }
    Finish(error, Ax());
}

void TimeOfDay() {
    DosTime t = TimeFromTicks(BiosTicks());
    // Hours go in CH and minutes in CL, so 13:45 gives 0x0D2D; seconds and hundredths share DX
    // likewise.
    SetWord(dosFrame.ecx, static_cast<uint16_t>(t.hours << 8 | t.minutes));
    SetWord(dosFrame.edx, static_cast<uint16_t>(t.seconds << 8 | t.hundredths));
    SetWord(dosFrame.eax, static_cast<uint16_t>(Ax() & 0xFF00));
}

void SetVector() {
    // The interrupt table holds the offset before the segment, four bytes a vector: 24h lies at
    // 0x90.
    uint16_t vector[2] = {Dx(), dosFrame.ds};
    pc::FarWrite(0, static_cast<uint16_t>((Ax() & 0xFF) * 4), vector, sizeof vector);
}

// Like DOS, the end of a program closes the files it left open.
[[noreturn]] void CloseFilesAndEnd(uint8_t status) {
    // This also leaves every handle free for the next program, as ResetDosSession does not touch
    // them.
    for (uint16_t file = 0; file < fat::MAX_OPEN_FILES; ++file) {
        if (!handleOpen[file]) continue;
        handleOpen[file] = false;
        fat::Close(file);
    }
    // Text without a closing line feed still counts as the last line.
    if (lineInProgress.len) {
        lastLine = lineInProgress;
        lineInProgress.Clear();
    }
    EndProgram(status);
}

void UnknownFunction() {
    TextBuf<48> line;
    line.Put("unknown INT 21h function ");
    line.PutHex(Ax() >> 8);
    line.Put('h');
    DebugLine(line.AsBytes());
    Fail(INVALID_FUNCTION);
}

}  // namespace

void ResetDosSession() {
    writtenCount = 0;
    lineInProgress.Clear();
    lastLine.Clear();
}

uint16_t WrittenFileCount() { return writtenCount; }
// i must be below WrittenFileCount(); it is not checked here.
const WrittenFile& WrittenFileAt(uint16_t i) { return written[i]; }
Bytes LastOutputLine() { return lastLine.AsBytes(); }

extern "C" void DosCall() {
    switch (Ax() >> 8) {
        case 0x25: return SetVector();
        case 0x2C: return TimeOfDay();
        case 0x3C: return CreateFile();
        case 0x3D: return FindOpenFile();
        case 0x3E: return CloseFile();
        case 0x3F: return ReadFile();
        case 0x40: return WriteFile();
        case 0x41: return DeleteFile();
        case 0x4C: return CloseFilesAndEnd(static_cast<uint8_t>(Ax()));
        case 0x56: return RenameFile();
        default: return UnknownFunction();
    }
}
