// VBEDUMP.COM's entry: the start-up code calls RunPixmora, which here runs the card dump.
#include "platform/pc.h"
#include "vbedump/vbedump_run.h"

void RunPixmora() { RunVbeDump(); }
