// -geometry: an X geometry string applied to the place of a window of its own.
#include "platform/x11/backend.h"
#include "platform/x11/display.h"

#include <X11/Xutil.h>

namespace platform
{
namespace x11
{

bool ApplyGeometry(const std::string& geometry, int screenWidth, int screenHeight, RECT* rect)
{
    int x = 0, y = 0;
    unsigned int width = 0, height = 0;
    int given = XParseGeometry(geometry.c_str(), &x, &y, &width, &height);
    if (given == NoValue)
        return false;
    if ((given & WidthValue) && width > 0)
        rect->right = rect->left + int(width);
    if ((given & HeightValue) && height > 0)
        rect->bottom = rect->top + int(height);
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // Negative offsets count from the right and bottom edges of the screen.
    if (given & XValue)
        rect->left = (given & XNegative) ? screenWidth + x - w : x;
    if (given & YValue)
        rect->top = (given & YNegative) ? screenHeight + y - h : y;
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return true;
}

} // namespace x11
} // namespace platform
