// The readers of the two documents: the poll document ("Votescape") and the geometry
// document ("VotescapePoints"), both already parsed into one XMLDocument. XMLException from
// a missing element or attribute passes through to the caller.
#pragma once

#include "data/format/IStateData.h"

class XMLDocument;

// What the readers fill and report to: the loader. Called on the thread that reads.
struct IDataReaderTarget
{
    // The poll document's top-level attributes.
    virtual void SetPollHeader(const char* date, const char* republican, const char* democrat, int minor,
                               int major) = 0;
    // Appends a record to the list, which takes a reference of its own.
    virtual void AddState(IStateData* state) = 0;
    // Record index of the list with a reference added; E_FAIL past the end.
    virtual HRESULT GetState(int index, IStateData** state) = 0;
    // The first record named name (exact, case-sensitive) with a reference added; E_FAIL when
    // there is none.
    virtual HRESULT FindState(const char* name, IStateData** state) = 0;
    // STATE_READY with name, a new[] copy that the target now owns; then STATES_COMPLETE.
    virtual void PostStateReady(char* name) = 0;
    virtual void PostStatesComplete() = 0;
    // The poll document cannot be used: it cannot describe a real count, or it lacks a state
    // of the geometry. reason names the first fault; the reader then returns a failure.
    virtual void Refuse(const char* reason) = 0;

protected:
    ~IDataReaderTarget() = default;
};

// Reads the date, the side names, the version and one record per child of "Votescape", with the
// "district" children of a record as its districts (other children are ignored, as earlier
// versions ignore the districts). S_OK, or the first failure of CreateStateData. A document
// that cannot describe a real count (a number that is not a plain integer - digits with an
// optional sign and nothing else -, a state or a district twice, votes outside 0-538 or adding
// up past 538, a state's districts with more votes than the state, a percentage outside 0-100
// or the two adding up past 100, more than 64 states or 64 districts in a state, a state or
// district name longer than 256 bytes) is refused whole: Refuse, nothing stored,
// HRESULT_FROM_WIN32(ERROR_INVALID_DATA). The date, the side names and sources are cut to 256
// bytes on a UTF-8 boundary.
HRESULT ReadPollDocument(XMLDocument& document, IDataReaderTarget& target);

// Attaches each child of "VotescapePoints" to the record of its name and posts its
// STATE_READY, then STATES_COMPLETE. E_FAIL, with Refuse and nothing posted, when a record
// names no state of the map; E_FAIL at the first geometry name without a record (Refuse, and
// no STATES_COMPLETE then).
HRESULT ReadGeometryDocument(XMLDocument& document, IDataReaderTarget& target);

// An integer attribute value as strtol reads it in base 10, clamped to 32 bits; never fails.
int ReadInteger(const char* text);
