// First-run seeding of the application-data folder.
#include "platform/screensaver/seeding.h"
#include "platform/screensaver/filled_template.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace platform
{

namespace
{

struct DefaultFile
{
    const char* source; // below the media folder
    const char* target; // in the application-data folder
    bool substitute;    // a template with @PLUGIN_DIR@ and @MEDIA_DIR@
};

const DefaultFile kDefaults[] = {
    {"config/plugins.cfg", "plugins.cfg", true},
    {"config/ogre.cfg", "ogre.cfg", true},
    {"config/resources.cfg", "resources.cfg", true},
    {"data/Votescape.xml", "Votescape.xml", false},
    {"data/VotescapePoint.xml", "VotescapePoint.xml", false},
};

// The keys of the engine files whose value is a folder.
const char* const kFolderKeys[] = {"FileSystem=", "PluginFolder="};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class CSeeding
{
public:
    CSeeding(ISeedingFiles& files, const SeedingFolders& folders) : m_files(files), m_folders(folders) {}

    SeedingReport Run()
    {
        if (m_folders.data.empty() || !m_files.MakeFolders(m_folders.data))
        {
            Note("cannot create the folder " + m_folders.data + ": " + m_files.LastError());
            return m_report;
        }
        for (const DefaultFile& file : kDefaults)
            Seed(file);
        return m_report;
    }

private:
    void Note(const std::string& note) { m_report.notes.push_back(note); }

    void Seed(const DefaultFile& file)
    {
        std::string target = m_files.Path(m_folders.data, file.target);
        std::string source = m_folders.media.empty() ? std::string() : m_files.Path(m_folders.media, file.source);
        std::string text;
        bool read = !source.empty() && m_files.Read(source, &text);
        std::string pattern = text;
        if (read && file.substitute)
        {
            ReplaceAll(text, "@PLUGIN_DIR@", m_files.EngineText(m_folders.plugins));
            ReplaceAll(text, "@MEDIA_DIR@", m_files.EngineText(m_folders.media));
        }
        ISeedingFiles::EEntry entry = m_files.Entry(target);
        if (entry != ISeedingFiles::EEntry::Missing)
        {
            // There already, perhaps changed by the user: never overwritten, unless it is
            // seeding's own work for folders that are gone.
            if (read && file.substitute && entry == ISeedingFiles::EEntry::File)
                RenewIfStale(target, pattern, text);
            return;
        }
        if (!read)
        {
            Note(std::string("no default for ") + file.target + " (" +
                 (source.empty() ? std::string("the media folder") : source) + " is missing)");
            return;
        }
        switch (m_files.WriteNew(target, text))
        {
        case ISeedingFiles::EWrite::Written:
            ++m_report.written;
            break;
        case ISeedingFiles::EWrite::Taken:
            break;
        case ISeedingFiles::EWrite::Failed:
            Note("cannot write " + target + ": " + m_files.LastError());
            break;
        }
    }

    // An engine file seeding wrote for folders of which one is gone is written again with
    // these folders; one the user changed is left as it is, and the folders it names that
    // are missing are noted.
    void RenewIfStale(const std::string& target, const std::string& pattern, const std::string& fresh)
    {
        std::string text;
        if (!m_files.Read(target, &text) || text == fresh)
            return;
        std::map<std::string, std::string> bound;
        if (!IsFilledTemplate(text, pattern, bound))
        {
            NoteMissingFolders(target, text);
            return;
        }
        for (const auto& value : bound)
        {
            if (m_files.IsFolder(value.second))
                continue;
            if (m_files.Replace(target, fresh))
            {
                ++m_report.written;
                Note(target + " named the folder " + value.second + ", which is gone: written again");
            }
            else
                Note("cannot renew " + target + ": " + m_files.LastError());
            return;
        }
    }

    void NoteMissingFolders(const std::string& target, const std::string& text)
    {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            for (const char* key : kFolderKeys)
            {
                size_t length = std::strlen(key);
                if (line.compare(0, length, key) == 0 && !m_files.IsFolder(line.substr(length)))
                    Note(target + " names the folder " + line.substr(length) + ", which does not exist");
            }
        }
    }

    ISeedingFiles& m_files;
    const SeedingFolders& m_folders;
    SeedingReport m_report;
};

} // namespace

SeedingReport SeedApplicationData(ISeedingFiles& files, const SeedingFolders& folders)
{
    return CSeeding(files, folders).Run();
}

void PrintSeedingNotes(const SeedingReport& report)
{
    for (const std::string& note : report.notes)
        std::fprintf(stderr, "votescape: %s\n", note.c_str());
    std::fflush(stderr);
}

} // namespace platform
