// The loader's part of the format readers at its plainest: keeps the records, finds them by
// name and counts the posts. Shared by the reader benchmark and the reader fuzz target, which
// compile it without the test framework.
#pragma once

#include "data/DataFormats.h"

#include <string>
#include <vector>

class CKeepingTarget : public IDataReaderTarget
{
public:
    CKeepingTarget() = default;
    CKeepingTarget(const CKeepingTarget&) = delete;
    CKeepingTarget& operator=(const CKeepingTarget&) = delete;
    ~CKeepingTarget()
    {
        for (IStateData* record : records)
            record->Release();
    }
    void SetPollHeader(const char*, const char*, const char*, int, int) override {}
    void AddState(IStateData* state) override
    {
        state->AddRef();
        records.push_back(state);
    }
    HRESULT GetState(int index, IStateData** state) override
    {
        if (index < 0 || (size_t)index >= records.size())
            return E_FAIL;
        records[(size_t)index]->AddRef();
        *state = records[(size_t)index];
        return S_OK;
    }
    HRESULT FindState(const char* name, IStateData** state) override
    {
        std::string recordName;
        for (IStateData* record : records)
        {
            record->GetName(recordName);
            if (recordName == name)
            {
                record->AddRef();
                *state = record;
                return S_OK;
            }
        }
        return E_FAIL;
    }
    void PostStateReady(char* name) override
    {
        delete[] name;
        ++posts;
    }
    void PostStatesComplete() override { ++posts; }
    void Refuse(const char* reason) override { refusal = reason; }

    std::vector<IStateData*> records;
    int posts = 0;
    std::string refusal;
};
