// What the log says when a download cannot be sent: the WinINet error code, which users can
// look up and quote, and what it means in a few words.
#pragma once

#include "data/format/XMLDocument.h"
#include "platform/win32.h"

#include <string>

// "error 12038 (the server's certificate is not for this server's name)"; codes not known
// here give the number alone. Any thread.
std::string DescribeInternetError(DWORD error);

// What was wrong with a document of the download that could not be read (the server's
// answer, or the local geometry read with it), in a few words for the log line that carries
// the exception's code: "the answer is not XML (damaged near line 3)", "the answer is not a
// Votescape document (no \"Votescape\")". document names it. Any thread.
std::string DescribeDocumentFailure(const XMLException& error, const std::string& document);
