// PIXMORA's entry: the DOS start-up code calls it, and so does the host program on the virtual PC.
#pragma once

// Ends through pc::ExitProgram.
extern "C" [[noreturn]] void RunPixmora();
