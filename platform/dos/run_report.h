// The report build: what a run used of the stack, what each interrupt used, what the mouse handler saw.
#pragma once

// Writes REPORT.TXT:
//   free stack N      stack bytes the run never touched
//   stack int NNh D AX=XXXXh   for each interrupt called: the most bytes below
//                     the caller's stack pointer it used, and the AX of that call
//   mouse events N    calls of the mouse handler
//   mouse at C R B    the last column, row and buttons the handler stored
void WriteRunReport();
