// What the format readers leave: the header, the records (found by index or by name), the
// reason of a refusal and how many posts the readers made. The loader keeps the document it
// reads in one (and posts where this one counts); the feed program, which checks its output as
// the saver reads it, and the benchmarks and fuzz targets of the readers use it as it is.
#pragma once

#include "data/format/DataFormats.h"
#include "simple/RefPtr.h"

#include <string>
#include <vector>

// One thread at a time.
class CKeptDocument : public IDataReaderTarget
{
public:
    CKeptDocument() = default;
    virtual ~CKeptDocument() = default; // a kept document may be a reader target of a derived kind
    CKeptDocument(const CKeptDocument&) = delete;
    CKeptDocument& operator=(const CKeptDocument&) = delete;

    void SetPollHeader(const char* date, const char* republican, const char* democrat, int minor,
                       int major) override;
    void AddState(IStateData* state) override;
    // E_FAIL for an index outside the list or a name of no record, else E_POINTER for a null
    // out pointer, else the record with a reference added.
    HRESULT GetState(int index, IStateData** state) override;
    HRESULT FindState(const char* name, IStateData** state) override;
    void PostStateReady(char* name) override;
    void PostStatesComplete() override;
    void Refuse(const char* reason) override;

    std::string date;
    std::string republican;
    std::string democrat;
    int minor = 0;
    int major = 0;
    std::vector<Simple::CRefPtr<IStateData>> records;
    int posts = 0;       // STATE_READY and STATES_COMPLETE together
    std::string refusal; // the reason of the last refusal; empty when none
};
