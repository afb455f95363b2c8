// Helpers of the platform tests: a recording window class, and the shared message loop with
// its watchdog (tests/support/MessagePump.h), so that a lost message fails the test instead of
// hanging it.
#pragma once

#include "platform/win32.h"
#include "tests/support/MessagePump.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace support
{

// One message as a window procedure saw it.
struct SSeen
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// Messages seen by RecordingProc, from every thread.
class CRecorder
{
public:
    void Add(const SSeen& seen);
    std::vector<SSeen> All();
    // The message codes seen, optionally only of one window.
    std::vector<UINT> Codes(HWND window = nullptr);
    void Clear();

private:
    std::mutex m_lock;
    std::vector<SSeen> m_seen;
};
extern CRecorder g_recorder;

// Records every message, then answers: WM_NCCREATE TRUE, WM_CREATE 0, anything else through
// DefWindowProcW; the answers can be overridden per message with SetAnswer.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetAnswer(UINT message, std::function<LRESULT(HWND, WPARAM, LPARAM)> answer);
void ClearAnswers();

// Registers the recording class once and creates a hidden window of it on the calling thread.
HWND CreateHiddenWindow(HWND parent = nullptr, LPVOID param = nullptr);
extern const WCHAR* const kRecordingClass;

} // namespace support
