// Text-mode output and the end of the program.
#include <cstdio>

#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace vpc {

const std::string& TextOutput() { return TheMachine().text; }

}  // namespace vpc

namespace pc {

void TextWrite(const char* text, uint16_t len) {
    vpc::Machine& m = vpc::TheMachine();
    m.text.append(text, len);
    if (m.options.echoText) {
        std::fwrite(text, 1, len, stdout);
        std::fflush(stdout);
    }
}

void ExitProgram(uint8_t status) { throw vpc::ProgramExit{status}; }

}  // namespace pc
