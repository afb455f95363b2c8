// Server mode while the saver runs, on the worker thread: the feed checked again at the times
// the refresh rule gives, with the validators of the document the saver has, so that an
// unchanged feed answers 304 and nothing is read. A check that fails, or brings a document the
// rules refuse, changes nothing on screen: the log says why and the next check comes later.
#include "data/loader/Load.h"

#include "data/loader/IData.h"
#include "data/loader/RefreshInterval.h"
#include "simple/SString.h"

#include <memory>
#include <random>

namespace
{

// The wait as the log gives it: seconds, with a tenth below a minute.
std::string Seconds(std::chrono::milliseconds wait)
{
    return wait < std::chrono::minutes(1) ? Simple::FormatString("%.1f s", wait.count() / 1000.0).c_str()
                                          : Simple::FormatString("%lld s", (long long)(wait.count() / 1000)).c_str();
}

} // namespace

void CLoad::Refresh(bool downloaded)
{
    // The interval that the first download's answer and the setting give, for the map's age
    // of the figures: the same before every check.
    auto interval = [this] { return RefreshWait(m_freshSeconds, refresh, 0, 0.0); };
    Post(FEED_CHECKED, downloaded ? 1 : 0, (LPARAM)interval().count());

    // Each saver spreads its own checks: seeded apart from every other.
    std::mt19937 generator(std::random_device{}());
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (;;)
    {
        std::chrono::milliseconds wait = RefreshWait(m_freshSeconds, refresh, m_failures, chance(generator));
        if (wait <= std::chrono::milliseconds::zero())
            return; // refreshing is off
        Log(("CData: Next check of the feed in " + Seconds(wait)).c_str());
        if (!Sleep(wait))
            return;
        bool succeeded = Check();
        m_failures = succeeded ? 0 : m_failures + 1;
        Post(FEED_CHECKED, succeeded ? 1 : 0, (LPARAM)interval().count());
    }
}

bool CLoad::Sleep(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_releasing.wait_for(guard, wait, [this] { return m_released.load(); });
    return !m_released;
}

bool CLoad::Check()
{
    std::string text;
    SFeedAnswer answer;
    EFetch fetched = Fetch(m_version, text, answer);
    if (fetched == EFetch::Failed || m_released)
    {
        Log("CData: The feed could not be checked; the map stays as it is");
        return false;
    }
    if (fetched == EFetch::NotModified)
    {
        m_freshSeconds = answer.freshSeconds;
        Log("CData: The feed has not changed (304 Not Modified)");
        return true;
    }
    if (text == m_lastText)
    {
        // A feed that sends the whole document again, without validators or with new ones.
        m_freshSeconds = answer.freshSeconds;
        m_version = answer.version;
        Log("CData: The feed has not changed");
        return true;
    }
    std::unique_ptr<CKeptDocument> document(new CKeptDocument);
    if (!ReadDownload(text, *document))
    {
        if (!document->refusal.empty())
            Refuse(document->refusal.c_str());
        Log("CData: The feed's new document is not taken; the map stays as it is");
        return false;
    }
    Keep(text);
    m_freshSeconds = answer.freshSeconds;
    m_version = answer.version;
    m_lastText = std::move(text);
    Log("CData: The feed has changed");
    Post(STATES_CHANGED, reinterpret_cast<WPARAM>(document.release()));
    return true;
}
