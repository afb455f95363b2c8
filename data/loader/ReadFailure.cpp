#include "data/loader/ReadFailure.h"

std::string DescribeReadFailure(const XMLException& error, const std::string& path)
{
    // A missing document is copied there again from the saver's own folder at the next start.
    const std::string remedy = " Delete it, and Votescape puts a fresh copy there at its next start.";
    switch (error.code)
    {
    case FILE_ERROR:
        return "Votescape could not open its data file " + path +
               ": if it is missing, Votescape puts a fresh copy there at its next start.";
    case PARSE_ERROR:
        if (error.line > 0)
            return "Votescape could not read its data file " + path + ": it is damaged near line " +
                   std::to_string(error.line) + "." + remedy;
        return "Votescape could not read its data file " + path + ": it is damaged." + remedy;
    default:
        // Well-formed, but not the document the saver expects (a missing element or attribute).
        return "Votescape could not read its data file " + path + ": it is not a Votescape document" +
               (error.text.empty() ? std::string() : " (no \"" + error.text + "\")") + "." + remedy;
    }
}
