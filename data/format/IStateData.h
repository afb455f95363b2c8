// The record of one state: poll numbers and the geometry of its mesh. IStateData reads it;
// IStateData_Internal fills it (the loader only). One interface reaches the other with a
// checked dynamic_cast.
#pragma once

#include "data/format/District.h"
#include "platform/win32.h"

#include <string>
#include <vector>

struct IStateData : IUnknown
{
    virtual void GetName(std::string& name) = 0;
    virtual void GetVotes(int& votes) = 0;
    virtual void GetDemocratPercent(int& percent) = 0;
    virtual void GetRepublicanPercent(int& percent) = 0;
    virtual void GetSource(std::string& source) = 0;
    virtual void GetPointCount(int& count) = 0;
    virtual bool GetPoint(int index, int& x, int& y) = 0;
    virtual void GetTriangleCount(int& count) = 0;
    virtual bool GetTriangle(int index, int& first, int& second, int& third) = 0;
    virtual void GetTexPointCount(int& count) = 0;
    virtual bool GetTexPoint(int index, int& x, int& y) = 0;
    virtual bool GetTexDetail(int& width, int& height) = 0;
    // The districts that give votes of their own, in document order (none for most states).
    virtual void GetDistrictCount(int& count) = 0;
    virtual bool GetDistrict(int index, SDistrict& district) = 0;

protected:
    virtual ~IStateData() = default;
};

struct IStateData_Internal : IUnknown
{
    virtual void AddPoint(int x, int y) = 0;
    virtual void AddTexPoint(int x, int y) = 0;
    virtual void SetTexWidth(int width) = 0;
    virtual void SetTexHeight(int height) = 0;
    virtual void AddTriangle(int first, int second, int third) = 0;
    virtual void SetVotes(int votes) = 0;
    virtual void SetDemocratPercent(int percent) = 0;
    virtual void SetRepublicanPercent(int percent) = 0;
    virtual void SetSource(const char* source) = 0;
    virtual void AddDistrict(const SDistrict& district) = 0;

protected:
    virtual ~IStateData_Internal() = default;
};

// A new record named name (copied) with one reference, handed out as its write interface.
HRESULT CreateStateData(const char* name, IStateData_Internal** state);

// All of a record's districts, in order.
inline std::vector<SDistrict> GetDistricts(IStateData& state)
{
    int count = 0;
    state.GetDistrictCount(count);
    std::vector<SDistrict> districts((size_t)(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        state.GetDistrict(i, districts[(size_t)i]);
    return districts;
}
