// The map scene as the host holds it.
#pragma once

#include "platform/win32.h"

struct IData;

struct IMap : IUnknown
{
    virtual bool HandleMessage(UINT message, UINT wParam, UINT lParam) = 0;
    virtual void RenderFrame() = 0;
    virtual HRESULT GetData(IData** data) = 0;
    // The window changed size (WM_SIZE): the picture, the camera and the overlay follow it.
    virtual void Resize(int width, int height) = 0;

protected:
    virtual ~IMap() = default;
};

// Brings the engine up inside window at width x height. The six paths are only read during
// the call. On success *map holds the map with one reference. Window thread.
HRESULT CreateMap(int width, int height, const char* pluginFile, const char* configFile, const char* logFile,
                  const char* resourcesFile, const char* dataFile, const char* geometryFile, HWND window,
                  IMap** map);
