/*
 * Holds the part of the loading object that both threads use: the link to the loader, the
 * download's root handle and the released flag. The worker's messages go through Post and its log
 * lines through Log, and both fall silent after Forget.
 */
#include "data/loader/Load.h"

#include "data/loader/IData.h"
#include "simple/Log.h"
#include "simple/SString.h"

void CLoad::Forget()
{
    HINTERNET internet;
    {
        // Fetch tests m_released under this lock before publishing its handle, so a handle is
        // either seen here or never published.
        std::lock_guard<std::mutex> guard(m_lock);
        m_loader = nullptr;
        m_released = true;
        internet = m_internet;
        m_internet = nullptr;
    }
    m_releasing.notify_all();
    if (internet)
        InternetCloseHandle(internet);
}

void CLoad::CloseInternet()
{
    HINTERNET internet;
    {
        // Taking the handle and clearing it in one step lets only one of Forget and CloseInternet
        // close it.
        std::lock_guard<std::mutex> guard(m_lock);
        internet = m_internet;
        m_internet = nullptr;
    }
    if (internet)
        InternetCloseHandle(internet);
}

void CLoad::Log(const char* line)
{
    if (!m_released)
        Simple::LogLine(line);
}

void CLoad::Post(UINT code, WPARAM param1, LPARAM param2)
{
    // Held during the loader's Post too, so Forget cannot cut the link halfway.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_loader)
        m_loader->Post(code, param1, param2);
    else if (code == STATE_READY)
        delete[] reinterpret_cast<char*>(param1);
    else if (code == STATES_CHANGED)
        delete reinterpret_cast<CKeptDocument*>(param1);
}

void CLoad::PostStateReady(char* name)
{
    Post(STATE_READY, reinterpret_cast<WPARAM>(name));
}

void CLoad::PostStatesComplete()
{
    Post(STATES_COMPLETE, 0);
}

void CLoad::Refuse(const char* reason)
{
    Log(Simple::FormatString("Votescape::CData Poll document refused: %s", reason).c_str());
}
