// What the format readers leave when a document is read without a loader: the header, the
// records (found by index or by name, as the loader finds them), the reason of a refusal and
// how many posts the readers made. For the feed program, which checks its output as the saver
// reads it, and for the benchmarks and fuzz targets of the readers.
#pragma once

#include "data/DataFormats.h"
#include "simple/RefPtr.h"

#include <string>
#include <vector>

// One thread at a time.
class CKeptDocument : public IDataReaderTarget
{
public:
    CKeptDocument() = default;
    CKeptDocument(const CKeptDocument&) = delete;
    CKeptDocument& operator=(const CKeptDocument&) = delete;

    void SetPollHeader(const char* date, const char* republican, const char* democrat, int minor,
                       int major) override;
    void AddState(IStateData* state) override;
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
