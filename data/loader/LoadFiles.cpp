// File mode's reading, on the calling thread: both local files and both readers.
#include "data/loader/Load.h"

#include "data/format/DataFormats.h"
#include "data/format/XMLDocument.h"
#include "data/loader/ReadFailure.h"
#include "simple/ErrorBox.h"
#include "simple/Log.h"
#include "simple/SString.h"

// Parses the poll document and then the geometry through one XMLDocument, each reader filling this
// CLoad before the next file is parsed. A failed result from the poll reader ends the load before
// the geometry is touched. An XMLException from either file is logged, shown to the user and
// turned into E_FAIL.
HRESULT CLoad::LoadFiles()
{
    XMLDocument document;
    const std::string* reading = &pollPath;
    try
    {
        document.ParseFile(pollPath.c_str());
        Simple::LogLine(Simple::FormatString("Votescape::CData Reading File %s", pollPath.c_str()).c_str());
        HRESULT hr = ReadPollDocument(document, *this);
        if (FAILED(hr))
        {
            document.Close();
            return hr;
        }
        // Moved on before the parse, so that an exception from the geometry file is not blamed on
        // the poll file.
        reading = &geometryPath;
        document.ParseFile(geometryPath.c_str());
        Simple::LogLine(Simple::FormatString("Votescape::CData Reading File %s", geometryPath.c_str()).c_str());
        hr = ReadGeometryDocument(document, *this);
        document.Close();
        return hr;
    }
    catch (const XMLException& e)
    {
        Simple::SString line = Simple::FormatString("Votescape::CData An exception has occured : %02X", e.code);
        Simple::LogLine(line.c_str());
        // In the user's words, above the saver window (never in a preview).
        Simple::ShowErrorBox(DescribeReadFailure(e, *reading).c_str(), "Votescape");
        document.Close();
        return E_FAIL;
    }
}
