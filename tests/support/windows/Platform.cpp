// The data tests' view of Windows: a thread reads and answers the message boxes of this
// process, and Wine is told by the function its ntdll exports.
#include "tests/support/Platform.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{

std::string WindowText(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM collected)
{
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0)
    {
        std::string text = WindowText(child);
        if (!text.empty())
            *reinterpret_cast<std::string*>(collected) += text + "\n";
    }
    return TRUE;
}

struct SFound
{
    DWORD process;
    HWND box = nullptr;
};

// A dialog-class window of this process: a message box (the tests show no other dialog).
BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    SFound& f = *reinterpret_cast<SFound*>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (process == f.process && lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window))
    {
        f.box = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

namespace support
{

struct CMessageBoxes::SState
{
    std::mutex lock;
    std::string text;
    std::atomic<bool> stop{false};
    std::thread watcher;

    void Watch()
    {
        while (!stop)
        {
            SFound found{GetCurrentProcessId()};
            EnumWindows(FindBox, LPARAM(&found));
            if (found.box)
            {
                std::string seen = WindowText(found.box) + "\n";
                EnumChildWindows(found.box, CollectStatic, LPARAM(&seen));
                {
                    std::lock_guard<std::mutex> guard(lock);
                    text += seen;
                }
                // The box is answered as a user would; it closes before the next look.
                SendMessageA(found.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                for (int i = 0; i < 100 && IsWindow(found.box); ++i)
                    Sleep(10);
            }
            Sleep(20);
        }
    }
};

CMessageBoxes::CMessageBoxes() : m_state(std::make_unique<SState>())
{
    m_state->watcher = std::thread([state = m_state.get()] { state->Watch(); });
}

CMessageBoxes::~CMessageBoxes()
{
    Text();
}

std::string CMessageBoxes::Text()
{
    m_state->stop = true;
    if (m_state->watcher.joinable())
        m_state->watcher.join();
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->text;
}

bool RunningUnderWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace support
