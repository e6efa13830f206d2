// The report build: what a run used of the stack and what the mouse handler saw.
#pragma once

// Writes REPORT.TXT:
//   free stack N      stack bytes the run never touched
//   mouse events N    calls of the mouse handler
//   mouse at C R B    the last column, row and buttons the handler stored
void WriteRunReport();
