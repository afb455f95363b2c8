// First-run seeding of the application-data folder, and its renewal.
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

// The keys of the engine files whose value is a folder.
const char* const kFolderKeys[] = {"FileSystem=", "PluginFolder="};

// How many damaged copies of one file are kept beside it: "<name>.damaged" to "<name>.damaged-99".
const int kDamagedNames = 99;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// What seeding wrote: the hash of the file as written, and of the default it came from (the
// template for an engine file, the file itself for a document).
struct SRecorded
{
    std::string written;
    std::string source;
    bool operator==(const SRecorded& other) const { return written == other.written && source == other.source; }
    bool operator!=(const SRecorded& other) const { return !(*this == other); }
};
typedef std::map<std::string, SRecorded> Record; // by name in the data folder

// The record: "<written> <source> <name>" a line, in the data folder.
Record ParseRecord(const std::string& text)
{
    Record record;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string written, source, name;
        if (line.empty() || line[0] == '#' || !(words >> written >> source) || !std::getline(words >> std::ws, name))
            continue;
        record[name] = {written, source};
    }
    return record;
}

std::string FormatRecord(const Record& record)
{
    std::string text = "# What seeding put here from the program's defaults, by content hash (as written, and\n"
                       "# of the default): a file that still has its hash is replaced when a newer version\n"
                       "# ships another default.\n";
    for (const auto& entry : record)
        text += entry.second.written + " " + entry.second.source + " " + entry.first + "\n";
    return text;
}

class CSeeding
{
public:
    CSeeding(ISeedingFiles& files, const SeedingFolders& folders) : m_files(files), m_folders(folders) {}

    SeedingReport Run(const std::vector<SeedingFile>& list)
    {
        if (m_folders.data.empty() || !m_files.MakeFolders(m_folders.data))
        {
            Note("cannot create the folder " + m_folders.data + ": " + m_files.LastError(), true);
            return m_report;
        }
        // Without the media folder the program has nothing to draw with: one note, which
        // names it, rather than one for each default.
        m_mediaMissing = m_folders.media.empty() || !m_files.IsFolder(m_folders.media);
        if (m_mediaMissing)
            Note(m_folders.media.empty() ? std::string("the media folder was not found beside the program")
                                         : "the media folder " + m_folders.media + " is missing",
                 true);
        std::string record = m_files.Path(m_folders.data, kSeedingRecord), text;
        if (m_files.Read(record, &text))
            m_hashes = ParseRecord(text);
        Record before = m_hashes;
        for (const SeedingFile& file : list)
            Seed(file);
        if (m_hashes != before && !m_files.Replace(record, FormatRecord(m_hashes)))
            Note("cannot write " + record + ": " + m_files.LastError());
        return m_report;
    }

private:
    void Note(const std::string& note, bool missing = false) { m_report.notes.push_back({note, missing}); }

    void Seed(const SeedingFile& file)
    {
        std::string target = m_files.Path(m_folders.data, file.target);
        std::string source = m_folders.media.empty() ? std::string() : m_files.Path(m_folders.media, file.source);
        std::string fresh;
        bool read = !source.empty() && m_files.Read(source, &fresh);
        std::string pattern = fresh;
        if (read && file.substitute)
        {
            ReplaceAll(fresh, "@PLUGIN_DIR@", m_folders.plugins);
            ReplaceAll(fresh, "@MEDIA_DIR@", m_folders.media);
        }
        ISeedingFiles::EEntry entry = m_files.Entry(target);
        if (entry != ISeedingFiles::EEntry::Missing)
        {
            // There already, perhaps changed by the user: kept, unless it is seeding's own
            // earlier work.
            if (read && entry == ISeedingFiles::EEntry::File)
                Renew(file, target, pattern, fresh);
            return;
        }
        if (!read)
        {
            if (!m_mediaMissing)
                Note("no default for " + file.target + " (" + source + " is missing)", true);
            return;
        }
        switch (m_files.WriteNew(target, fresh))
        {
        case ISeedingFiles::EWrite::Written:
            ++m_report.written;
            m_hashes[file.target] = {ContentHash(fresh), ContentHash(pattern)};
            break;
        case ISeedingFiles::EWrite::Taken:
            break;
        case ISeedingFiles::EWrite::Failed:
            Note("cannot write " + target + ": " + m_files.LastError(), true);
            break;
        }
    }

    // A file that is there: this version's copy already (recorded as seeding's), an unchanged
    // earlier copy (replaced), an engine file for folders that are gone (written again), or
    // the user's (kept).
    void Renew(const SeedingFile& file, const std::string& target, const std::string& pattern,
               const std::string& fresh)
    {
        std::string text;
        if (!m_files.Read(target, &text))
            return;
        if (file.usable && !file.usable(text))
        {
            // A default that cannot be used either would only take the place of the user's.
            if (file.usable(fresh))
                SetAside(file, target, pattern, fresh);
            return;
        }
        std::string source = ContentHash(pattern);
        if (text == fresh)
        {
            m_hashes[file.target] = {ContentHash(fresh), source};
            return;
        }
        auto recorded = m_hashes.find(file.target);
        bool newDefault = recorded != m_hashes.end() && recorded->second.source != source;
        if (newDefault && recorded->second.written == ContentHash(text))
        {
            Write(file, target, pattern, fresh,
                  target + " was an unchanged copy of an earlier version's: replaced by this version's");
            return;
        }
        if (file.substitute && RenewIfStale(file, target, text, pattern, fresh))
            return;
        if (newDefault)
            Note(target + " was changed since it was put there: kept, although this version ships another copy");
    }

    void Write(const SeedingFile& file, const std::string& target, const std::string& pattern,
               const std::string& fresh, const std::string& note)
    {
        if (!m_files.Replace(target, fresh))
        {
            Note("cannot renew " + target + ": " + m_files.LastError());
            return;
        }
        ++m_report.written;
        m_hashes[file.target] = {ContentHash(fresh), ContentHash(pattern)};
        Note(note);
    }

    // A file that cannot be used goes to the first free name of its damaged copies, never over
    // an older one, and the default takes its place.
    void SetAside(const SeedingFile& file, const std::string& target, const std::string& pattern,
                  const std::string& fresh)
    {
        for (int n = 1; n <= kDamagedNames; ++n)
        {
            std::string aside = target + ".damaged" + (n > 1 ? "-" + std::to_string(n) : std::string());
            switch (m_files.Rename(target, aside))
            {
            case ISeedingFiles::EWrite::Taken:
                continue;
            case ISeedingFiles::EWrite::Failed:
                Note("cannot move " + target + ", which cannot be read, aside: " + m_files.LastError());
                return;
            case ISeedingFiles::EWrite::Written:
                break;
            }
            const std::string moved = target + " cannot be read: moved to " + aside;
            switch (m_files.WriteNew(target, fresh))
            {
            case ISeedingFiles::EWrite::Written:
                ++m_report.written;
                m_hashes[file.target] = {ContentHash(fresh), ContentHash(pattern)};
                Note(moved + ", and the copy this version ships put in its place");
                break;
            case ISeedingFiles::EWrite::Taken: // another saver starting beside this one
                Note(moved);
                break;
            case ISeedingFiles::EWrite::Failed:
                Note(moved + ", and the copy this version ships cannot be written: " + m_files.LastError(), true);
                break;
            }
            return;
        }
        Note(target + " cannot be read: kept, since " + target + ".damaged to .damaged-" +
             std::to_string(kDamagedNames) + " are all there");
    }

    // An engine file seeding wrote for folders of which one is gone is written again with
    // these folders; in one the user changed, the folders it names that are missing are
    // noted. True when the file was seeding's template.
    bool RenewIfStale(const SeedingFile& file, const std::string& target, const std::string& text,
                      const std::string& pattern, const std::string& fresh)
    {
        std::map<std::string, std::string> bound;
        if (!IsFilledTemplate(text, pattern, bound))
        {
            NoteMissingFolders(target, text);
            return false;
        }
        for (const auto& value : bound)
        {
            if (!m_files.IsFolder(value.second))
            {
                Write(file, target, pattern, fresh,
                      target + " named the folder " + value.second + ", which is gone: written again");
                break;
            }
        }
        return true;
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
    Record m_hashes;
    bool m_mediaMissing = false;
};

} // namespace

const char kSeedingRecord[] = "seeded-files.txt";

std::string ContentHash(const std::string& contents)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : contents)
        hash = (hash ^ c) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool SeedsInMode(SaverMode mode)
{
    return mode != SaverMode::Configure && mode != SaverMode::Password;
}

SeedingReport SeedApplicationData(ISeedingFiles& files, const SeedingFolders& folders,
                                  const std::vector<SeedingFile>& list)
{
    return CSeeding(files, folders).Run(list);
}

void PrintSeedingNotes(const SeedingReport& report)
{
    for (const SeedingNote& note : report.notes)
        std::fprintf(stderr, "votescape: %s\n", note.text.c_str());
    std::fflush(stderr);
}

} // namespace platform
