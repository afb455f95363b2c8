/*
 * Keeps what the two readers hand over. The poll reader sets the header and appends the records;
 * the geometry reader must come after it, since it looks those records up and fills them in place.
 * Posts are only counted here.
 */
#include "data/format/KeptDocument.h"

void CKeptDocument::SetPollHeader(const char* date_, const char* republican_, const char* democrat_, int minor_,
                                  int major_)
{
    date = date_;
    republican = republican_;
    democrat = democrat_;
    minor = minor_;
    major = major_;
}

void CKeptDocument::AddState(IStateData* state)
{
    // The list's own reference, which Adopt then takes over; the caller keeps its own.
    state->AddRef();
    records.push_back(Simple::CRefPtr<IStateData>::Adopt(state));
}

HRESULT CKeptDocument::GetState(int index, IStateData** state)
{
    // ReadGeometryDocument counts up from 0 until this E_FAIL, which ends its loop.
    if (index < 0 || (size_t)index >= records.size())
        return E_FAIL;
    if (!state)
        return E_POINTER;
    *state = records[(size_t)index].Get();
    (*state)->AddRef();
    return S_OK;
}

HRESULT CKeptDocument::FindState(const char* name, IStateData** state)
{
    std::string recordName;
    for (const Simple::CRefPtr<IStateData>& record : records)
    {
        record->GetName(recordName);
        if (recordName == name)
        {
            if (!state)
                return E_POINTER;
            *state = record.Get();
            (*state)->AddRef();
            return S_OK;
        }
    }
    return E_FAIL;
}

void CKeptDocument::PostStateReady(char* name)
{
    // The reader made the copy with new[], so it must go with delete[].
    delete[] name;
    ++posts;
}

void CKeptDocument::PostStatesComplete()
{
    ++posts;
}

void CKeptDocument::Refuse(const char* reason)
{
    refusal = reason;
}
