/*
 * Turns failures into short phrases for log lines. A WinINet error number is looked up among fixed
 * cases and stays in the text beside its meaning; an exception from reading a document becomes a
 * phrase that starts with the name the caller passes. Both functions work from their arguments
 * alone, so calls share no state and need no order.
 */
#include "data/loader/DownloadFailure.h"

namespace
{

// The failures a download of the poll document meets in practice, in the user's words.
const char* Meaning(DWORD error)
{
    // Null means there are no words for the code, and DescribeInternetError tests for it before
    // adding the brackets.
    switch (error)
    {
    case ERROR_INVALID_HANDLE:
        return "the request could not be made";
    case ERROR_INTERNET_TIMEOUT:
        return "the server did not answer in time";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return "the server's name could not be looked up";
    case ERROR_INTERNET_OPERATION_CANCELLED:
        return "the download was cancelled";
    case ERROR_INTERNET_CANNOT_CONNECT:
        return "no connection to the server";
    case ERROR_INTERNET_CONNECTION_ABORTED:
        return "the connection was aborted";
    case ERROR_INTERNET_CONNECTION_RESET:
        return "the server reset the connection";
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        return "the server's certificate has expired or is not yet valid";
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        return "the server's certificate is not for this server's name";
    case ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR:
    case ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR:
    case ERROR_HTTP_REDIRECT_FAILED:
        return "a redirect that is not followed";
    case ERROR_INTERNET_INVALID_CA:
        return "the server's certificate is not from a trusted authority";
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_INVALID_CERT:
        return "the server's certificate is not valid";
    case ERROR_INTERNET_SEC_CERT_NO_REV:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
        return "the server's certificate could not be checked for revocation";
    case ERROR_INTERNET_SEC_CERT_REVOKED:
        return "the server's certificate was revoked";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
        return "no secure connection could be made";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
        return "the server's answer is not HTTP";
    default:
        return nullptr;
    }
}

} // namespace

std::string DescribeInternetError(DWORD error)
{
    std::string text = "error " + std::to_string(error);
    // 12002, the time-out, gives "error 12002 (the server did not answer in time)"; a code without
    // a phrase leaves the number alone.
    if (const char* meaning = Meaning(error))
        text += std::string(" (") + meaning + ")";
    return text;
}

std::string DescribeDocumentFailure(const XMLException& error, const std::string& document)
{
    switch (error.code)
    {
    case FILE_ERROR:
        return document + " could not be opened";
    case PARSE_ERROR:
        return document + " is not XML" +
               (error.line > 0 ? " (damaged near line " + std::to_string(error.line) + ")" : std::string());
    // A name the reader asked for is missing; error.text supplies it, and the bracket is dropped
    // when that is empty.
    case ATTRIBUTE_NOT_FOUND:
    case ELEMENT_NOT_FOUND:
        return document + " is not a Votescape document" +
               (error.text.empty() ? std::string() : " (no \"" + error.text + "\")");
    // ReadDownload logs error.code beside this text, so other codes can still be told apart.
    default:
        return document + " could not be read";
    }
}
