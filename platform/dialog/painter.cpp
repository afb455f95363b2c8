// Drawing of a dialog and its controls with Xlib and Xft, in a plain flat style: a light face,
// thin grey lines, blue for the default button and the pressed state.
#include "platform/dialog/dialog_state.h"
#include "platform/dialog/font.h"
#include "platform/user/window_table.h"
#include "platform/user/text.h"
#include "platform/x11/backend.h"
#include "platform/x11/display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <map>

namespace platform
{
namespace dialog
{
namespace
{

const uint32_t kFace = 0xF0F0F0;
const uint32_t kText = 0x000000;
const uint32_t kGroupLine = 0xC8C8C8;
const uint32_t kButtonFace = 0xE1E1E1;
const uint32_t kButtonLine = 0xADADAD;
const uint32_t kPressedFace = 0xCCE4F7;
const uint32_t kPressedLine = 0x005499;
const uint32_t kDefaultLine = 0x0078D7;
const uint32_t kCaption = 0x1F4E79;
const uint32_t kCaptionText = 0xFFFFFF;
const uint32_t kFrame = 0x707070;

// Colours of one paint: Xft colours allocated on demand (any visual) and freed at the end.
class Palette
{
public:
    Palette(Display* display, Visual* visual, Colormap colormap)
        : m_display(display), m_visual(visual), m_colormap(colormap)
    {
    }
    ~Palette()
    {
        for (auto& entry : m_colours)
            XftColorFree(m_display, m_visual, m_colormap, &entry.second);
    }
    const XftColor& Get(uint32_t rgb)
    {
        auto found = m_colours.find(rgb);
        if (found != m_colours.end())
            return found->second;
        XRenderColor value{};
        value.red = uint16_t(((rgb >> 16) & 0xFF) * 0x101);
        value.green = uint16_t(((rgb >> 8) & 0xFF) * 0x101);
        value.blue = uint16_t((rgb & 0xFF) * 0x101);
        value.alpha = 0xFFFF;
        XftColor colour{};
        XftColorAllocValue(m_display, m_visual, m_colormap, &value, &colour);
        return m_colours.emplace(rgb, colour).first->second;
    }
    unsigned long Pixel(uint32_t rgb) { return Get(rgb).pixel; }

private:
    Display* m_display;
    Visual* m_visual;
    Colormap m_colormap;
    std::map<uint32_t, XftColor> m_colours;
};

struct Canvas
{
    Display* display;
    Drawable drawable;
    GC gc;
    XftDraw* draw;
    Palette& palette;
    const DialogFont& font;

    void Fill(const RECT& r, uint32_t rgb)
    {
        XSetForeground(display, gc, palette.Pixel(rgb));
        XFillRectangle(display, drawable, gc, r.left, r.top, unsigned(r.right - r.left), unsigned(r.bottom - r.top));
    }
    // A one-pixel outline just inside r.
    void Outline(const RECT& r, uint32_t rgb)
    {
        XSetForeground(display, gc, palette.Pixel(rgb));
        XDrawRectangle(display, drawable, gc, r.left, r.top, unsigned(r.right - r.left - 1),
                       unsigned(r.bottom - r.top - 1));
    }
    void DottedOutline(const RECT& r, uint32_t rgb)
    {
        static char dashes[] = {1, 1};
        XSetForeground(display, gc, palette.Pixel(rgb));
        XSetLineAttributes(display, gc, 0, LineOnOffDash, CapButt, JoinMiter);
        XSetDashes(display, gc, 0, dashes, 2);
        XDrawRectangle(display, drawable, gc, r.left, r.top, unsigned(r.right - r.left - 1),
                       unsigned(r.bottom - r.top - 1));
        XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
    }
    // Text with its top-left corner at (x, y), clipped to clip.
    void Text(const std::string& utf8, int x, int y, const RECT& clip, uint32_t rgb)
    {
        if (utf8.empty())
            return;
        XRectangle area{short(clip.left), short(clip.top), (unsigned short)(clip.right - clip.left),
                        (unsigned short)(clip.bottom - clip.top)};
        XftDrawSetClipRectangles(draw, 0, 0, &area, 1);
        XftDrawStringUtf8(draw, &palette.Get(rgb), font.Get(), x, y + font.Ascent(),
                          reinterpret_cast<const FcChar8*>(utf8.data()), int(utf8.size()));
        XftDrawSetClip(draw, nullptr);
    }
};

std::string TextOf(HWND window)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* target = LookupLocked(window);
    return target ? ToUtf8(target->text) : std::string();
}

RECT Inset(const RECT& r, int by)
{
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

void PaintButton(Canvas& canvas, const DialogState& state, int index)
{
    const Control& button = state.controls[size_t(index)];
    bool pressed = (state.mousePressed == index && state.mouseInside) || state.keyPressed == index;
    bool focused = state.focus == index;
    // The default button, or a focused push button (which Enter then presses), gets the blue edge.
    bool emphasised = focused || (button.kind == ControlKind::DefaultPushButton && !state.IsButton(state.focus));
    canvas.Fill(button.rect, pressed ? kPressedFace : kButtonFace);
    canvas.Outline(button.rect, pressed ? kPressedLine : (emphasised ? kDefaultLine : kButtonLine));
    if (emphasised && !pressed)
        canvas.Outline(Inset(button.rect, 1), kDefaultLine);
    std::string text = TextOf(button.window);
    int width = canvas.font.TextWidth(text);
    int x = button.rect.left + (button.rect.right - button.rect.left - width) / 2;
    int y = button.rect.top + (button.rect.bottom - button.rect.top - canvas.font.Height()) / 2;
    canvas.Text(text, x, y, Inset(button.rect, 2), kText);
    if (focused)
        canvas.DottedOutline(Inset(button.rect, 3), kText);
}

void PaintGroupBox(Canvas& canvas, const Control& box)
{
    // The line runs through the middle of the first text line, as on Windows.
    std::string text = TextOf(box.window);
    RECT frame = box.rect;
    frame.top += canvas.font.Height() / 2;
    canvas.Outline(frame, kGroupLine);
    if (!text.empty())
    {
        int x = box.rect.left + canvas.font.AverageCharWidth();
        int width = canvas.font.TextWidth(text);
        canvas.Fill(RECT{x - 2, box.rect.top, x + width + 2, box.rect.top + canvas.font.Height()}, kFace);
        canvas.Text(text, x, box.rect.top, box.rect, kText);
    }
}

void PaintPicture(Canvas& canvas, const Control& picture)
{
    const DecodedBitmap& bitmap = picture.bitmap;
    if (bitmap.pixels.empty())
        return;
    Display* display = canvas.display;
    int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(bitmap.width),
                                 unsigned(bitmap.height), 32, 0);
    if (!image)
        return;
    image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * size_t(bitmap.height)));
    if (!image->data)
    {
        XDestroyImage(image);
        return;
    }
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            XPutPixel(image, x, y, canvas.palette.Pixel(bitmap.pixels[size_t(y) * size_t(bitmap.width) + size_t(x)]));
    XPutImage(display, canvas.drawable, canvas.gc, image, 0, 0, picture.rect.left, picture.rect.top,
              unsigned(bitmap.width), unsigned(bitmap.height));
    XDestroyImage(image); // frees data too
}

void PaintText(Canvas& canvas, const Control& text)
{
    canvas.Text(TextOf(text.window), text.rect.left, text.rect.top, text.rect, kText);
}

void PaintCaption(Canvas& canvas, const DialogState& state)
{
    RECT bar{0, 0, state.width, state.captionHeight};
    canvas.Fill(bar, kCaption);
    int padding = (state.captionHeight - canvas.font.Height()) / 2;
    canvas.Text(TextOf(state.window), padding + 2, padding, bar, kCaptionText);
}

} // namespace

void PaintDialog(DialogState& state)
{
    Display* display = x11::TheDisplay();
    ::Window window = ::Window(GetNativeWindowHandle(state.window));
    if (!display || !window || !state.font)
        return;
    int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    Colormap colormap = DefaultColormap(display, screen);
    unsigned width = unsigned(state.width), height = unsigned(state.height);

    // Drawn off the screen first, so that a pressed button does not flicker.
    Pixmap back = XCreatePixmap(display, window, width, height, unsigned(DefaultDepth(display, screen)));
    GC gc = XCreateGC(display, back, 0, nullptr);
    XftDraw* draw = XftDrawCreate(display, back, visual, colormap);
    {
        Palette palette(display, visual, colormap);
        Canvas canvas{display, back, gc, draw, palette, *state.font};
        canvas.Fill(RECT{0, 0, state.width, state.height}, kFace);
        if (state.captionHeight > 0)
        {
            PaintCaption(canvas, state);
            canvas.Outline(RECT{0, 0, state.width, state.height}, kFrame);
        }
        // Windows stacks the first control of the template on top: paint the last first.
        for (size_t i = state.controls.size(); i-- > 0;)
        {
            const Control& control = state.controls[i];
            switch (control.kind)
            {
            case ControlKind::PushButton:
            case ControlKind::DefaultPushButton:
                PaintButton(canvas, state, int(i));
                break;
            case ControlKind::GroupBox:
                PaintGroupBox(canvas, control);
                break;
            case ControlKind::Picture:
                PaintPicture(canvas, control);
                break;
            case ControlKind::Text:
                PaintText(canvas, control);
                break;
            }
        }
        XCopyArea(display, back, window, gc, 0, 0, width, height, 0, 0);
    }
    XftDrawDestroy(draw);
    XFreeGC(display, gc);
    XFreePixmap(display, back);
    XFlush(display);
}

void PublishControlText(HWND control)
{
    std::u16string text;
    unsigned long native = 0;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        if (Window* target = LookupLocked(control))
        {
            text = target->text;
            native = target->native;
        }
    }
    if (native)
        x11::SetNativeTitle(native, text);
}

bool WindowManagerRunning()
{
    Display* display = x11::TheDisplay();
    if (!display)
        return false;
    // EWMH: a compliant window manager names its check window on the root, and the check
    // window names itself.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto readWindow = [&](::Window from, ::Window* out) {
        Atom type;
        int format;
        unsigned long count, remaining;
        unsigned char* data = nullptr;
        bool found = XGetWindowProperty(display, from, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                        &remaining, &data) == Success &&
                     type == XA_WINDOW && format == 32 && count == 1;
        if (found)
            *out = ::Window(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return found;
    };
    x11::ErrorTrap trap(display); // the check window may be gone
    ::Window wm = 0, self = 0;
    bool running = readWindow(DefaultRootWindow(display), &wm) && readWindow(wm, &self) && self == wm;
    running = !trap.Failed() && running;
    x11::AfterRoundTrip(display);
    return running;
}

void ApplyDialogHints(const DialogState& state, HWND owner)
{
    Display* display = x11::TheDisplay();
    ::Window window = ::Window(GetNativeWindowHandle(state.window));
    if (!display || !window)
        return;
    int screen = DefaultScreen(display);
    {
        Palette palette(display, DefaultVisual(display, screen), DefaultColormap(display, screen));
        XSetWindowBackground(display, window, palette.Pixel(kFace));
    }
    // Fixed size: a modal frame cannot be resized.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PMinSize | PMaxSize;
    hints->min_width = hints->max_width = state.width;
    hints->min_height = hints->max_height = state.height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);

    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialogType),
                    1);
    Atom state_ = XInternAtom(display, "_NET_WM_STATE", False);
    Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, window, state_, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&modal), 1);
    if (unsigned long ownerWindow = owner ? GetNativeWindowHandle(owner) : 0)
        XSetTransientForHint(display, window, ::Window(ownerWindow));
    XFlush(display);
}

void FocusDialog(const DialogState& state)
{
    Display* display = x11::TheDisplay();
    ::Window window = ::Window(GetNativeWindowHandle(state.window));
    if (!display || !window)
        return;
    x11::ErrorTrap trap(display); // not viewable after all: keep the focus where it is
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    trap.Failed();
}

std::unique_ptr<DialogFont> OpenDialogFont(const char* family, int pointSize)
{
    Display* display = x11::TheDisplay();
    if (!display)
        return nullptr;
    auto font = std::make_unique<DialogFont>();
    if (!font->Open(display, DefaultScreen(display), family, pointSize))
        return nullptr;
    return font;
}

} // namespace dialog
} // namespace platform
