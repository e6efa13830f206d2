// The card report's warnings: each mode's, the controller list's, the VGA modes listed, the copies.
#include "vbedump/card_warnings.h"

#include "kit/bytes.h"
#include "vbedump/edid.h"
#include "vbedump/mode_test_text.h"
#include "vbedump/report_line.h"
#include "vbedump/same_answer.h"

using namespace capture;

namespace {

// Writes the warnings that close the report and counts them, so that "none" appears only when
// nothing was found. WriteCardWarnings reads all modes a second time for ModeWarnings, then checks
// the list, the VGA numbers and the copies, and last the trailer. The helpers here add to one
// shared count, while the trailer's functions return theirs. ListWarnings needs the answered marks
// to be complete, so it has to follow a full pass over the modes.
bool PowerOfTwoUpTo64(uint16_t kb) { return kb != 0 && kb <= 64 && (kb & (kb - 1)) == 0; }

void ModeWarnings(const TextSink& out, const ModeFacts& f, bool listed, uint16_t& count) {
    ReportLine line;
    // Opens a warning with its mode number and counts it, so each start needs one EmitLine after
    // it. A mode can give several warnings.
    auto start = [&] {
        line.Put("  ");
        PutModeNumber(line, f.number);
        line.Put(": ");
        ++count;
    };
    // Granularity means something only when window A exists. A value of 0 or 48 fails the power
    // test (48 & 47 is 32), 4 gets the note on bank steps, and 64 passes silently.
    if (f.winA & 0x01) {
        if (!PowerOfTwoUpTo64(f.granularity)) {
            start();
            line.Put("window granularity ");
            line.PutDecimal(f.granularity);
            line.Put(" KB is not a power of two from 1 to 64");
            EmitLine(out, line);
        } else if (f.granularity != 64) {
            start();
            line.Put("window granularity ");
            line.PutDecimal(f.granularity);
            line.Put(" KB, not 64 KB: bank numbers count in ");
            line.PutDecimal(f.granularity);
            line.Put(" KB steps");
            EmitLine(out, line);
        }
    }
    // A mode of unknown size has no pitch to compare with, but an inferred size is good enough. A
    // 640 pixel wide packed mode of 8 bits with a pitch of 1024 is reported against 640.
    if (!(f.empty && !f.inferred) && f.pitch != ExpectedPitch(f)) {
        start();
        line.Put("pitch ");
        line.PutDecimal(f.pitch);
        line.Put(" bytes, not ");
        line.PutDecimal(ExpectedPitch(f));
        line.Put(" (width x bytes per pixel): step rows by the pitch");
        EmitLine(out, line);
    }
    if (listed && !(f.attributes & SUPPORTED)) {
        start();
        line.Put("in the controller's list but not supported by the hardware (attribute bit 0 clear)");
        EmitLine(out, line);
    }
    // Either cause rules out banked access. When both apply, the attribute bit is the one named.
    if (!BankedAccess(f)) {
        start();
        PutEither(line, f.attributes & NO_BANKED_WINDOW, "no banked access (attribute bit 6 set)",
                  "no banked access (window A does not exist)");
        EmitLine(out, line);
    }
    if (f.empty) {
        start();
        PutEither(line, f.inferred,
                  "optional VBE 1.x fields empty: width, height and bits inferred from the standard mode number",
                  "optional VBE 1.x fields empty and not a standard mode number: size unknown");
        EmitLine(out, line);
    }
}

void ListWarnings(const TextSink& out, const uint8_t* block, const ControllerModeList& list, uint16_t& count) {
    ReportLine line;
    // Whatever is still unmarked after the pass over the modes never answered. A number that the
    // list repeats gets a line for each entry.
    for (uint16_t i = 0; i < list.count; ++i) {
        if (list.answered[i]) continue;
        line.Put("  ");
        PutModeNumber(line, list.modes[i]);
        line.Put(": in the controller's list but function 01h does not answer");
        EmitLine(out, line);
        ++count;
    }
    auto warn = [&](Bytes text) {
        line.Put("  ");
        line.Put(text);
        EmitLine(out, line);
        ++count;
    };
    // An outside list has a count of 0, so going on would also call it empty. The return skips the
    // note's checks as well.
    if (list.target == PointerTarget::OUTSIDE) {
        warn("the OEM strings and the controller's mode list lie outside the capture: unknown");
        return;
    }
    if (list.count == 0) warn("the controller's mode list is empty: probe 100h to 3FFFh with function 01h");
    if (!list.ended) warn("the controller's mode list has no FFFFh end inside the block: bound the walk");
    // The note counts as present only if all eight bytes match, the closing zero included.
    // Otherwise the bytes behind it have no agreed meaning and the remaining checks are skipped.
    bool noted = SameBytes(Bytes(block + NOTE_AT, 8), Bytes("VBEDUMP\0", 8));
    if (!noted) return;
    uint16_t held = ReadLe16(block + NOTE_LIST_COUNT);
    uint8_t flags = block[NOTE_FLAGS];
    // Without an end mark the stored count reaches only as far as the walk went, so this case is
    // tested first and the length warning is left out.
    if (flags & NOTE_LIST_UNENDED) {
        line.Put("  the controller's mode list has no FFFFh end within ");
        line.PutDecimal(LIST_WALK_BOUND);
        line.Put(" entries: bound the walk");
        EmitLine(out, line);
        ++count;
    } else if (held > LIST_ROOM) {
        line.Put("  the controller's mode list is too long: ");
        line.PutDecimal(held);
        line.Put(" modes, the capture keeps the first ");
        line.PutDecimal(LIST_ROOM);
        EmitLine(out, line);
        ++count;
    }
    if (flags & NOTE_LIST_IN_CALLER_BUFFER)
        warn("the controller's mode list lies in the caller's own buffer: copy it before the next VBE call");
    // Zero means there were no such failures, or that the capture was made before the note had
    // this part; both stay silent.
    if (uint16_t failures = ReadLe16(block + NOTE_ODD_FAILURES)) {
        line.Put("  function 01h failed with AX=");
        uint16_t ax = ReadLe16(block + NOTE_ODD_FAILURE_AX);
        // Pads AX to four hex digits to match the 014Fh in the text: 0x0100 gets one zero before
        // its "100".
        for (uint16_t shift = 12; shift > 0 && (ax >> shift) == 0; shift -= 4) line.Put('0');
        line.PutHex(ax);
        PutEither(line, flags & NOTE_ODD_FAILURES_VARY, "h and other values", "h");
        line.Put(", not 014Fh, for ");
        line.PutDecimal(failures);
        PutEither(line, failures == 1, " mode number", " mode numbers");
        line.Put(": take any AX but 004Fh as a failure");
        EmitLine(out, line);
        ++count;
    }
}

// Mode numbers below 100h are the VGA's own modes, which some BIOSes list.
void VgaModeWarning(const TextSink& out, const ControllerModeList& list, uint16_t& count) {
    ReportLine line;
    bool any = false;
    for (uint16_t i = 0; i < list.count; ++i) {
        if (list.modes[i] >= 0x100) continue;
        // The heading is written with the first match only, so a list without VGA numbers leaves
        // the line empty and prints nothing.
        if (!any) line.Put("  VGA mode numbers (below 100h) in the controller's list:");
        any = true;
        // A long list goes on over lines that the line buffer holds.
        if (line.len > 72) {
            EmitLine(out, line);
            line.Put("   ");
        }
        line.Put(' ');
        PutModeNumber(line, list.modes[i]);
    }
    if (!any) return;
    // Sends the last or only line. The whole run counts as one warning, however many lines it
    // took.
    EmitLine(out, line);
    ++count;
}

void CopyWarning(const TextSink& out, uint16_t& count) {
    // The total comes from the CopyOf calls of the table pass, so the table has to be written
    // before this.
    if (AnswerCopies() == 0) return;
    ReportLine line;
    line.Put("  ");
    line.PutDecimal(AnswerCopies());
    PutEither(line, AnswerCopies() == 1, " mode number answers", " mode numbers answer");
    line.Put(" with the very bytes of a lower one (same as): one mode, two numbers");
    EmitLine(out, line);
    ++count;
}

}  // namespace

void WriteCardWarnings(const TextSink& out, const uint8_t* controller, ControllerModeList& list,
                       const ModeSource& modes, const CaptureTrailer* trailer, uint32_t memoryKb) {
    uint16_t count = 0;
    uint16_t number;
    uint8_t info[MODE_INFO_SIZE];
    // WriteModeTable has already read the source to its end.
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info))
        ModeWarnings(out, ModeFactsOf(number, info), MarkListed(list, number), count);
    // ListWarnings must stay after the loop, whose MarkListed calls give each mode's listed state
    // and set the marks it reads.
    ListWarnings(out, controller, list, count);
    VgaModeWarning(out, list, count);
    CopyWarning(out, count);
    if (trailer) count += WriteVerdictWarnings(*trailer, memoryKb, out) + WriteEdidWarnings(*trailer, out);
    // The count covers the trailer's warnings too, so this test has to come last.
    if (count == 0) EmitLine(out, "  none");
}
