// Names as people write them: candidates and pollsters are compared in one folded form, so
// that "KAMALA HARRIS", "Kamala  Harris" and "kamala harris" are one name, and "Nunez" is
// "Núñez".
#pragma once

#include <string>
#include <string_view>

namespace feed
{

// The folded form: Unicode compatibility normalisation (NFKC), case folding, accents and
// other combining marks taken off, invisible format characters dropped, look-alike spaces,
// dashes and quotes as their ASCII forms, runs of white space as one space, no space at
// either end. False when text is not UTF-8.
bool FoldName(std::string_view text, std::string& folded);

// Whether a table's candidate is the name given for a side, both folded: the same, or one
// of them is the other's last word ("kamala harris" and "harris").
bool FoldedNamesMatch(std::string_view candidate, std::string_view given);

} // namespace feed
