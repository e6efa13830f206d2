// The DOS functions the two programs call, served on the FAT12 boot disk.
#include "boot/dos_calls.h"

#include "boot/bios_clock.h"
#include "boot/console.h"
#include "boot/dos_time.h"
#include "boot/fat12.h"
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

DosFrame dosFrame;

extern "C" [[noreturn]] void EndProgram(uint8_t status);

namespace {

constexpr uint16_t kFirstFileHandle = 5;  // 0-4 are the standard devices
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kPathMax = 128;
constexpr uint16_t kChunk = 512;

uint8_t bounce[kChunk];
bool handleOpen[fat::kMaxOpenFiles];
WrittenFile written[kMaxWrittenFiles];
uint16_t writtenCount;
char handleName[fat::kMaxOpenFiles][kWrittenNameMax + 1];
TextBuf<80> lineInProgress, lastLine;

uint16_t ax() { return static_cast<uint16_t>(dosFrame.eax); }
uint16_t bx() { return static_cast<uint16_t>(dosFrame.ebx); }
uint16_t cx() { return static_cast<uint16_t>(dosFrame.ecx); }
uint16_t dx() { return static_cast<uint16_t>(dosFrame.edx); }
uint16_t di() { return static_cast<uint16_t>(dosFrame.edi); }
void setWord(uint32_t& reg, uint16_t v) { reg = (reg & 0xFFFF0000u) | v; }

void succeed() { dosFrame.flags = static_cast<uint16_t>(dosFrame.flags & ~FLAG_CARRY); }
// Each failed call is noted on the debug port, for the test harness.
void fail(uint16_t error) {
    TextBuf<48> line;
    line.put("INT 21h ");
    line.putHex(ax() >> 8);
    line.put("h error ");
    line.putDecimal(error);
    DebugLine(line.bytes());
    setWord(dosFrame.eax, error);
    dosFrame.flags |= FLAG_CARRY;
}
void finish(uint16_t error, uint16_t result) {
    if (error) {
        fail(error);
    } else {
        setWord(dosFrame.eax, result);
        succeed();
    }
}

// A zero-terminated name from the caller's memory; a longer one is cut.
void pathAt(uint16_t seg, uint16_t off, char (&path)[kPathMax]) {
    pc::farRead(seg, off, path, kPathMax - 1);
    path[kPathMax - 1] = 0;
}

bool sameText(const char* a, const char* b) {
    for (; *a || *b; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return true;
}

void copyName(char* to, const char* from) {
    uint16_t i = 0;
    for (; from[i] && i < kWrittenNameMax; ++i) to[i] = from[i] >= 'a' && from[i] <= 'z' ? static_cast<char>(from[i] - 32) : from[i];
    to[i] = 0;
}

int writtenIndex(const char* name) {
    for (uint16_t i = 0; i < writtenCount; ++i)
        if (sameText(written[i].name, name)) return i;
    return -1;
}

void noteWritten(const char* name) {
    if (writtenIndex(name) >= 0 || writtenCount == kMaxWrittenFiles) return;
    copyName(written[writtenCount++].name, name);
}

void forgetWritten(const char* name) {
    int i = writtenIndex(name);
    if (i < 0) return;
    written[i] = written[--writtenCount];
}

// Standard output and error: the screen; the last line is kept for the closing text.
void screenWrite(const uint8_t* text, uint16_t len) {
    ConsoleWrite(Bytes(text, len));
    for (uint16_t i = 0; i < len; ++i) {
        if (text[i] == '\n') {
            lastLine = lineInProgress;
            lineInProgress.clear();
        } else if (text[i] != '\r') {
            lineInProgress.put(text[i]);
        }
    }
}

int fileOf(uint16_t handle) {
    if (handle < kFirstFileHandle) return -1;
    uint16_t file = static_cast<uint16_t>(handle - kFirstFileHandle);
    return file < fat::kMaxOpenFiles && handleOpen[file] ? file : -1;
}

void opened(uint16_t error, uint16_t file, const char* path) {
    if (!error) {
        handleOpen[file] = true;
        copyName(handleName[file], path);
    }
    finish(error, static_cast<uint16_t>(file + kFirstFileHandle));
}

void createFile() {
    char path[kPathMax];
    pathAt(dosFrame.ds, dx(), path);
    uint16_t file = 0;
    uint16_t error = fat::create(path, static_cast<uint8_t>(cx()), file);
    if (!error) noteWritten(path);
    opened(error, file, path);
}

void openFile() {
    char path[kPathMax];
    pathAt(dosFrame.ds, dx(), path);
    uint16_t file = 0;
    uint16_t error = fat::open(path, static_cast<uint8_t>(ax() & 7), file);
    opened(error, file, path);
}

void closeFile() {
    uint16_t handle = bx();
    if (handle < kFirstFileHandle) return finish(0, ax());
    int file = fileOf(handle);
    if (file < 0) return fail(fat::kInvalidHandle);
    handleOpen[file] = false;
    finish(fat::close(static_cast<uint16_t>(file)), ax());
}

// The caller's buffer ends at its segment's end.
uint16_t boundedLength() {
    uint32_t room = 0x10000u - dx();
    return cx() < room ? cx() : static_cast<uint16_t>(room);
}

void readFile() {
    if (bx() < kFirstFileHandle) return finish(0, 0);  // no keyboard input through DOS
    int file = fileOf(bx());
    if (file < 0) return fail(fat::kInvalidHandle);
    uint16_t len = boundedLength(), total = 0;
    while (total < len) {
        uint16_t part = static_cast<uint16_t>(len - total < kChunk ? len - total : kChunk), done = 0;
        if (uint16_t error = fat::read(static_cast<uint16_t>(file), bounce, part, done)) return fail(error);
        pc::farWrite(dosFrame.ds, static_cast<uint16_t>(dx() + total), bounce, done);
        total = static_cast<uint16_t>(total + done);
        if (done < part) break;
    }
    finish(0, total);
}

void writeFile() {
    uint16_t len = boundedLength();
    if (bx() == 1 || bx() == 2) {
        for (uint16_t total = 0; total < len;) {
            uint16_t part = static_cast<uint16_t>(len - total < kChunk ? len - total : kChunk);
            pc::farRead(dosFrame.ds, static_cast<uint16_t>(dx() + total), bounce, part);
            screenWrite(bounce, part);
            total = static_cast<uint16_t>(total + part);
        }
        return finish(0, len);
    }
    int file = fileOf(bx());
    if (file < 0) return fail(bx() < kFirstFileHandle ? fat::kAccessDenied : fat::kInvalidHandle);
    uint16_t total = 0, done = 0;
    if (len == 0) return finish(fat::write(static_cast<uint16_t>(file), bounce, 0, done), 0);
    while (total < len) {
        uint16_t part = static_cast<uint16_t>(len - total < kChunk ? len - total : kChunk);
        pc::farRead(dosFrame.ds, static_cast<uint16_t>(dx() + total), bounce, part);
        if (uint16_t error = fat::write(static_cast<uint16_t>(file), bounce, part, done)) return fail(error);
        total = static_cast<uint16_t>(total + done);
        if (done < part) break;
    }
    if (total > 0) noteWritten(handleName[file]);
    finish(0, total);
}

void deleteFile() {
    char path[kPathMax];
    pathAt(dosFrame.ds, dx(), path);
    uint16_t error = fat::remove(path);
    if (!error) forgetWritten(path);
    finish(error, ax());
}

void renameFile() {
    char from[kPathMax], to[kPathMax];
    pathAt(dosFrame.ds, dx(), from);
    pathAt(dosFrame.es, di(), to);
    uint16_t error = fat::rename(from, to);
    if (!error) {
        int i = writtenIndex(from);
        if (i >= 0) copyName(written[i].name, to);
    }
    finish(error, ax());
}

void timeOfDay() {
    DosTime t = TimeFromTicks(BiosTicks());
    setWord(dosFrame.ecx, static_cast<uint16_t>(t.hours << 8 | t.minutes));
    setWord(dosFrame.edx, static_cast<uint16_t>(t.seconds << 8 | t.hundredths));
    setWord(dosFrame.eax, static_cast<uint16_t>(ax() & 0xFF00));
}

void setVector() {
    uint16_t vector[2] = {dx(), dosFrame.ds};
    pc::farWrite(0, static_cast<uint16_t>((ax() & 0xFF) * 4), vector, sizeof vector);
}

// Like DOS, the end of a program closes the files it left open.
[[noreturn]] void endProgram(uint8_t status) {
    for (uint16_t file = 0; file < fat::kMaxOpenFiles; ++file) {
        if (!handleOpen[file]) continue;
        handleOpen[file] = false;
        fat::close(file);
    }
    if (lineInProgress.len) {
        lastLine = lineInProgress;
        lineInProgress.clear();
    }
    EndProgram(status);
}

void unknownFunction() {
    TextBuf<48> line;
    line.put("unknown INT 21h function ");
    line.putHex(ax() >> 8);
    line.put('h');
    DebugLine(line.bytes());
    fail(kInvalidFunction);
}

}  // namespace

void ResetDosSession() {
    writtenCount = 0;
    lineInProgress.clear();
    lastLine.clear();
}

uint16_t WrittenFileCount() { return writtenCount; }
const WrittenFile& WrittenFileAt(uint16_t i) { return written[i]; }
Bytes LastOutputLine() { return lastLine.bytes(); }

extern "C" void DosCall() {
    switch (ax() >> 8) {
        case 0x25: return setVector();
        case 0x2C: return timeOfDay();
        case 0x3C: return createFile();
        case 0x3D: return openFile();
        case 0x3E: return closeFile();
        case 0x3F: return readFile();
        case 0x40: return writeFile();
        case 0x41: return deleteFile();
        case 0x4C: return endProgram(static_cast<uint8_t>(ax()));
        case 0x56: return renameFile();
        default: return unknownFunction();
    }
}
