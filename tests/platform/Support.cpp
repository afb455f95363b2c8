/*
 * Records what window procedures receive and lets a test choose the replies. RecordingProc stores
 * each message in the one global recorder, then looks for an answer registered for that code and
 * otherwise falls back to its defaults. Recorder and answer table are shared by all threads, each
 * behind its own lock, and both outlive a single test, so tests clear them themselves.
 */
#include "Support.h"

#include <map>
#include <thread>

namespace support
{

CRecorder g_recorder;
const WCHAR* const kRecordingClass = u"PlatformTestRecorder";

namespace
{
std::mutex g_answerLock;
std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> g_answers;
} // namespace

void CRecorder::Add(const SSeen& seen)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_seen.push_back(seen);
}

std::vector<SSeen> CRecorder::All()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_seen;
}

std::vector<UINT> CRecorder::Codes(HWND window)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<UINT> codes;
    for (const SSeen& seen : m_seen)
        if (!window || seen.window == window)
            codes.push_back(seen.message);
    return codes;
}

void CRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_seen.clear();
}

void SetAnswer(UINT message, std::function<LRESULT(HWND, WPARAM, LPARAM)> answer)
{
    std::lock_guard<std::mutex> guard(g_answerLock);
    g_answers[message] = std::move(answer);
}

void ClearAnswers()
{
    std::lock_guard<std::mutex> guard(g_answerLock);
    g_answers.clear();
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_recorder.Add({window, message, wParam, lParam, GetCurrentThreadId()});
    // The answer is copied out and called after the lock is released. It may create or destroy
    // windows or set answers, which comes back to this lock, and std::mutex cannot be taken twice
    // by one thread.
    std::function<LRESULT(HWND, WPARAM, LPARAM)> answer;
    {
        std::lock_guard<std::mutex> guard(g_answerLock);
        auto found = g_answers.find(message);
        if (found != g_answers.end())
            answer = found->second;
    }
    if (answer)
        return answer(window, wParam, lParam);
    if (message == WM_CREATE)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateHiddenWindow(HWND parent, LPVOID param)
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = kRecordingClass;
    RegisterClassW(&windowClass); // fails after the first time, which is fine
    // Without a parent the window becomes a child of the desktop, which keeps it hidden.
    return CreateWindowExW(0, kRecordingClass, u"", WS_CHILD, 0, 0, 0, 0, parent ? parent : GetDesktopWindow(),
                           nullptr, nullptr, param);
}

} // namespace support
