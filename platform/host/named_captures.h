// The card captures made with VBEDUMP.COM in DOSBox, built into the program under short names.
#pragma once
#include <string>

namespace vpc {

// The capture's bytes for "dosbox-s3", "dosbox-nolfb" or "dosbox-oldvbe"; null for any other name.
const std::string* namedCapture(const std::string& name);
// The names, for messages and help: "dosbox-s3, dosbox-nolfb, dosbox-oldvbe".
const char* namedCaptureList();

}  // namespace vpc
