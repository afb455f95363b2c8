// Process-wide state of the screen-saver host. Window thread only.
#pragma once

#include "platform/win32.h"
#include "scene/IMap.h"
#include "simple/RefPtr.h"

// The one map of the process; null while there is none.
extern Simple::CRefPtr<IMap> g_map;

// Result of starting the frame timer; 0 when it was not started.
extern UINT_PTR g_frameTimer;

// Builds the application-data paths and creates the map inside window (WM_CREATE).
void StartMap(HWND window);

// Renders one frame when there is a map (timer procedure of the frame timer).
void CALLBACK FrameTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);
