// Text-mode output and the end of the program.
#include <cstdio>

#include "platform/vpc/machine.h"
#include "platform/pc.h"

namespace vpc {

const std::string& textOutput() { return machine().text; }

}  // namespace vpc

namespace pc {

void textWrite(const char* text, uint16_t len) {
    vpc::Machine& m = vpc::machine();
    m.text.append(text, len);
    if (m.options.echoText) {
        std::fwrite(text, 1, len, stdout);
        std::fflush(stdout);
    }
}

void exitProgram(uint8_t status) { throw vpc::ProgramExit{status}; }

}  // namespace pc
