// The stack-report build: how much of the stack the run never touched.
#pragma once

// Writes "NNNNN" (untouched stack bytes, decimal) into STACK.TXT.
void WriteStackReport();
