#pragma once

// The Windows shell call behind Module1::ShellOpen, kept free of Qt so that it can be
// compile-checked with a cross compiler alone (scripts/check-windows). Windows only.

// Asks the shell to open the file (a path in the system code page) with the program
// associated with it, as the "open" verb in a normal window; owner is the HWND of the window
// asking. What the shell makes of it is not examined.
void shellExecuteOpen(void* owner, const char* file);
