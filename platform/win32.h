// The one header the system code includes for the Windows API it is written against.
#pragma once

#include "platform/win_types.h"
#include "platform/win_com.h"
#include "platform/win_kernel.h"
#include "platform/win_user.h"
#include "platform/win_shell.h"
#include "platform/win_inet.h"
#include "platform/win_scrnsave.h"
#include "platform/win_resources.h"
