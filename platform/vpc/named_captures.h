// The card captures made with VBEDUMP.COM in DOSBox, QEMU and Bochs, built into the program under short names.
#pragma once
#include <string>
#include <vector>

namespace vpc {

// The capture's bytes for a built-in capture's name ("dosbox-s3", "qemu-std", ...); null for any other name.
const std::string* NamedCapture(const std::string& name);
// Their names, in the order of the build's list.
std::vector<std::string> NamedCaptures();

}  // namespace vpc
