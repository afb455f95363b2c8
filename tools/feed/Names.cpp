/*
 * Folding turns a name into one comparable spelling, by an ASCII shortcut or by the utf8proc
 * library, and both paths end in the same white-space squeeze; matching then compares two strings
 * that must already be folded.
 */
#include "tools/feed/Names.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace feed
{
namespace
{

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Copies text to folded with white space runs as one space and none at the ends; lowers
// ASCII letters when asked.
void Squeezed(std::string_view text, bool lower, std::string& folded)
{
    folded.clear();
    bool space = false;
    for (char c : text)
    {
        if (IsSpace(c))
        {
            // A run is only remembered here and written before the next visible character, so one
            // at the end is never written and one at the start is ignored.
            space = !folded.empty();
            continue;
        }
        if (space)
            folded += ' ';
        space = false;
        folded += lower && c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }
}

} // namespace

bool FoldName(std::string_view text, std::string& folded)
{
    bool ascii = true;
    for (char c : text)
        ascii = ascii && (unsigned char)c < 0x80;
    if (ascii) // the common case, where the full mapping would change nothing but the case
    {
        Squeezed(text, true, folded);
        return true;
    }
    utf8proc_uint8_t* mapped = nullptr;
    const int options = UTF8PROC_STABLE | UTF8PROC_COMPAT | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK |
                        UTF8PROC_IGNORE | UTF8PROC_LUMP;
    utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                           (utf8proc_ssize_t)text.size(), &mapped, (utf8proc_option_t)options);
    // A negative length is the library's error code, as for malformed UTF-8; folded then keeps its
    // earlier contents.
    if (length < 0)
        return false;
    // The library allocates the result with malloc, hence free rather than delete.
    std::unique_ptr<utf8proc_uint8_t, void (*)(void*)> owner(mapped, std::free);
    Squeezed(std::string_view(reinterpret_cast<const char*>(mapped), (size_t)length), false, folded);
    return true;
}

bool FoldedNamesMatch(std::string_view candidate, std::string_view given)
{
    if (candidate.empty() || given.empty())
        return false;
    auto lastWord = [](std::string_view name) {
        size_t space = name.rfind(' ');
        return space == std::string_view::npos ? name : name.substr(space + 1);
    };
    // Two full names sharing a last word stay apart: "ann lee" matches "lee" but not "bob lee".
    return candidate == given || lastWord(candidate) == given || candidate == lastWord(given);
}

} // namespace feed
