"""The start-up's CPU check must run on an 8086: no 286/386 opcodes or prefixes in it.
usage: python3 -m harness.cpu_check FILE.S SOURCE_DIR [SECTION [END_SYMBOL]]  (default .startup.cpu_check)
With END_SYMBOL the code ends there (data follows it) and need not hold the FLAGS test."""
import subprocess
import sys
import tempfile

SECTION = ".startup.cpu_check"
# 66h/67h (operand/address size) and 64h/65h (FS/GS) are 386 prefixes; 0Fh
# opens the 286+ two-byte opcodes; the rest are 80186 instructions (pusha,
# push imm, imul imm, ins/outs, shifts by imm, enter/leave).
FORBIDDEN_FIRST_BYTES = {0x0F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
                         0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0xC0, 0xC1, 0xC8, 0xC9}


def main():
    startup, source_dir = sys.argv[1], sys.argv[2]
    section = sys.argv[3] if len(sys.argv) > 3 else SECTION
    end_symbol = sys.argv[4] if len(sys.argv) > 4 else None
    with tempfile.TemporaryDirectory() as tmp:
        obj = f"{tmp}/startup.o"
        subprocess.run(["g++", "-m16", f"-I{source_dir}", "-c", startup, "-o", obj], check=True)
        stop = []
        if end_symbol:
            symbols = subprocess.run(["nm", obj], check=True, capture_output=True, text=True).stdout.split()
            stop = [f"--stop-address=0x{symbols[symbols.index(end_symbol) - 2]}"]
        listing = subprocess.run(["objdump", "-d", "-m", "i8086", "-j", section, *stop, obj],
                                 check=True, capture_output=True, text=True).stdout
    instructions = []
    for line in listing.splitlines():
        parts = line.split("\t")
        if len(parts) >= 3 and parts[0].strip().endswith(":"):
            instructions.append((bytes.fromhex(parts[1].strip()), parts[2].strip()))
    if not end_symbol and not any(text.startswith("pushf") for _, text in instructions):
        print(f"{section} holds no FLAGS test:\n{listing}")
        return 1
    bad = [f"{code.hex(' ')}\t{text}" for code, text in instructions if code[0] in FORBIDDEN_FIRST_BYTES]
    if bad:
        print("instructions an 8086 cannot run in the CPU check:\n" + "\n".join(bad))
        return 1
    print(f"{len(instructions)} instructions, all 8086")
    return 0


if __name__ == "__main__":
    sys.exit(main())
