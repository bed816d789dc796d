#pragma once

// The Windows shell call behind the desktop services' openDocument, kept free of Qt. Windows
// only.

namespace rt {

// Asks the shell to open the file (a path with backslashes) with the program associated with
// it, as the "open" verb in a normal window; owner is the HWND of the window asking, or null.
// The wide-character call reaches paths outside the system code page. Returns 0 when the shell
// took the request, else the shell's error (31, SE_ERR_NOASSOC: no program is associated with
// the file's type); what it then makes of the file is not examined.
int shellExecuteOpen(void* owner, const wchar_t* file);

}  // namespace rt
