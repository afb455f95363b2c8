// The record of one state: poll numbers and the geometry of its mesh. IStateData reads it;
// IStateData_Internal fills it (the loader only). One interface reaches the other with a
// checked dynamic_cast.
#pragma once

#include "platform/win32.h"

#include <string>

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

protected:
    virtual ~IStateData_Internal() = default;
};

// A new record named name (copied) with one reference, handed out as its write interface.
HRESULT CreateStateData(const char* name, IStateData_Internal** state);
