#include "shellexecute_win.h"

#include "platform/winapi.h"
// after the Windows API, whose types it uses
#include <shellapi.h>

namespace rt {

int shellExecuteOpen(void* owner, const wchar_t* file)
{
    // Above 32: the shell took it; the rest are its error numbers.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(static_cast<HWND>(owner), L"open", file, L"", L"", SW_SHOWNORMAL));
    return result > 32 ? 0 : static_cast<int>(result);
}

}  // namespace rt
