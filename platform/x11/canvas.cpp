// The dialogs' font and paints with Xlib and Xft.
#include "platform/x11/canvas.h"

#include "platform/x11/display.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <map>

namespace platform
{
namespace x11
{

// --- Font ----------------------------------------------------------------------------------

struct CFont::SFont
{
    // The connection the font was opened on, kept because measuring and closing must go through
    // the same one.
    Display* display = nullptr;
    XftFont* font = nullptr;
    ~SFont()
    {
        // Null when Open found no font; the SFont is destroyed then too.
        if (font)
            XftFontClose(display, font);
    }
};

CFont::CFont(std::unique_ptr<SFont> font) : m_font(std::move(font))
{
}

// Defined here, where SFont is a complete type, as unique_ptr needs that to delete it.
CFont::~CFont() = default;

// Null names count as empty strings. Open("A", "B", 11) asks fontconfig for "A,B:pixelsize=11".
// The names go in unescaped, so they must not contain characters of the pattern syntax such as a
// colon.
std::unique_ptr<CFont> CFont::Open(const char* family, const char* standIn, int pixelSize)
{
    Display* display = TheDisplay();
    if (!display)
        return nullptr;
    // The family first: fontconfig falls back to the stand-in when it has no such font.
    std::string pattern = std::string(family ? family : "") + "," + (standIn ? standIn : "") +
                          ":pixelsize=" + std::to_string(pixelSize);
    auto font = std::make_unique<SFont>();
    font->display = display;
    font->font = XftFontOpenName(display, DefaultScreen(display), pattern.c_str());
    if (!font->font)
        return nullptr;
    // The constructor is private, which make_unique could not call.
    return std::unique_ptr<CFont>(new CFont(std::move(font)));
}

int CFont::Ascent() const
{
    return m_font->font->ascent;
}

int CFont::Height() const
{
    // Summed by hand because XftFont's own height field is the line spacing, which can differ.
    return m_font->font->ascent + m_font->font->descent;
}

int CFont::TextWidth(const std::string& utf8) const
{
    if (utf8.empty())
        return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(m_font->display, m_font->font, reinterpret_cast<const FcChar8*>(utf8.data()),
                       int(utf8.size()), &extents);
    // The advance, not the width of the ink: trailing spaces count, so text placed after this
    // width follows on correctly.
    return extents.xOff;
}

// --- Canvas --------------------------------------------------------------------------------

namespace
{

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
    // A copy would free the same colours a second time.
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;
    // Allocates a colour at its first use and returns the cached one afterwards. The reference
    // stays valid as long as the palette, since a std::map does not move its entries when it
    // grows.
    const XftColor& Get(uint32_t rgb)
    {
        auto found = m_colours.find(rgb);
        if (found != m_colours.end())
            return found->second;
        XRenderColor value{};
        // XRenderColor has 16 bits a channel. Multiplying by 0x101 repeats the byte, so 0x80
        // becomes 0x8080 and 0xFF reaches the full 0xFFFF, which a shift by 8 would miss.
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

} // namespace

struct CCanvas::SCanvas
{
    SCanvas(Display* display_, ::Window window_, unsigned width_, unsigned height_, const CFont& font_)
        : display(display_), window(window_), width(width_), height(height_), font(*font_.m_font),
          palette(display_, DefaultVisual(display_, DefaultScreen(display_)),
                  DefaultColormap(display_, DefaultScreen(display_)))
    {
        int screen = DefaultScreen(display);
        // A new pixmap has undefined contents, so the caller has to paint the whole area before
        // Show. It has the screen's default depth, and XCopyArea requires the window to have the
        // same.
        back = XCreatePixmap(display, window, width, height, unsigned(DefaultDepth(display, screen)));
        gc = XCreateGC(display, back, 0, nullptr);
        draw = XftDrawCreate(display, back, DefaultVisual(display, screen), DefaultColormap(display, screen));
    }
    ~SCanvas()
    {
        // The XftDraw refers to the pixmap, so it goes first.
        XftDrawDestroy(draw);
        XFreeGC(display, gc);
        XFreePixmap(display, back);
        // Show only queues its copy; this sends it to the server.
        XFlush(display);
    }

    Display* display;
    ::Window window;
    unsigned width, height;
    // A reference into the caller's CFont, which must outlive the canvas.
    const CFont::SFont& font;
    Palette palette;
    Pixmap back = 0;
    GC gc = nullptr;
    XftDraw* draw = nullptr;
};

CCanvas::CCanvas(std::unique_ptr<SCanvas> canvas) : m_canvas(std::move(canvas))
{
}

CCanvas::~CCanvas() = default;

std::unique_ptr<CCanvas> CCanvas::Begin(unsigned long window, int width, int height, const CFont& font)
{
    Display* display = TheDisplay();
    // Sizes are checked before the casts to unsigned, where -1 would become 4294967295; X also
    // refuses a pixmap with a zero side.
    if (!display || !window || width <= 0 || height <= 0)
        return nullptr;
    return std::unique_ptr<CCanvas>(
        new CCanvas(std::make_unique<SCanvas>(display, ::Window(window), unsigned(width), unsigned(height), font)));
}

void CCanvas::Fill(const RECT& r, uint32_t rgb)
{
    SCanvas& c = *m_canvas;
    XSetForeground(c.display, c.gc, c.palette.Pixel(rgb));
    // Right and bottom are exclusive: {2, 3, 10, 8} fills 8 by 5 pixels. They must not lie before
    // left and top, or the unsigned sizes wrap.
    XFillRectangle(c.display, c.back, c.gc, r.left, r.top, unsigned(r.right - r.left), unsigned(r.bottom - r.top));
}

void CCanvas::Outline(const RECT& r, uint32_t rgb)
{
    SCanvas& c = *m_canvas;
    XSetForeground(c.display, c.gc, c.palette.Pixel(rgb));
    // XDrawRectangle touches one pixel more than the size it is given, hence the -1: {0, 0, 10, 5}
    // passes 9 by 4 and covers columns 0 to 9 and rows 0 to 4, staying inside the RECT. The
    // rectangle needs at least one pixel each way.
    XDrawRectangle(c.display, c.back, c.gc, r.left, r.top, unsigned(r.right - r.left - 1),
                   unsigned(r.bottom - r.top - 1));
}

void CCanvas::DottedOutline(const RECT& r, uint32_t rgb)
{
    SCanvas& c = *m_canvas;
    static const char dashes[] = {1, 1};
    XSetForeground(c.display, c.gc, c.palette.Pixel(rgb));
    // LineOnOffDash draws just the "on" dashes, so with one pixel on and one off the gaps keep
    // what was painted beneath.
    XSetLineAttributes(c.display, c.gc, 0, LineOnOffDash, CapButt, JoinMiter);
    XSetDashes(c.display, c.gc, 0, dashes, 2);
    XDrawRectangle(c.display, c.back, c.gc, r.left, r.top, unsigned(r.right - r.left - 1),
                   unsigned(r.bottom - r.top - 1));
    // The GC is shared with Outline, which sets no line style and would otherwise come out dotted
    // from here on.
    XSetLineAttributes(c.display, c.gc, 0, LineSolid, CapButt, JoinMiter);
}

void CCanvas::Text(const std::string& utf8, int x, int y, const RECT& clip, uint32_t rgb)
{
    if (utf8.empty())
        return;
    SCanvas& c = *m_canvas;
    // XRectangle holds 16-bit values, so the clip must fit them.
    XRectangle area{short(clip.left), short(clip.top), (unsigned short)(clip.right - clip.left),
                    (unsigned short)(clip.bottom - clip.top)};
    XftDrawSetClipRectangles(c.draw, 0, 0, &area, 1);
    // Xft wants the baseline, while y is the top of the text: y = 10 with an ascent of 9 draws at
    // 19.
    XftDrawStringUtf8(c.draw, &c.palette.Get(rgb), c.font.font, x, y + c.font.font->ascent,
                      reinterpret_cast<const FcChar8*>(utf8.data()), int(utf8.size()));
    XftDrawSetClip(c.draw, nullptr);
}

void CCanvas::Picture(const uint32_t* pixels, int width, int height, int left, int top)
{
    SCanvas& c = *m_canvas;
    if (!pixels || width <= 0 || height <= 0)
        return;
    int screen = DefaultScreen(c.display);
    // With 0 as the last argument Xlib works out bytes_per_line itself from the width, depth and
    // 32-bit padding; the buffer is sized from it afterwards.
    XImage* image = XCreateImage(c.display, DefaultVisual(c.display, screen), unsigned(DefaultDepth(c.display, screen)),
                                 ZPixmap, 0, nullptr, unsigned(width), unsigned(height), 32, 0);
    if (!image)
        return;
    // From malloc, because XDestroyImage releases the data with the C library's free.
    image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * size_t(height)));
    if (!image->data)
    {
        XDestroyImage(image);
        return;
    }
    // XPutPixel takes care of the visual's pixel layout and byte order. The palette allocates a
    // repeated colour once. With a width of 5, the pixel at x = 2, y = 1 is pixels[7].
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            XPutPixel(image, x, y, c.palette.Pixel(pixels[size_t(y) * size_t(width) + size_t(x)]));
    XPutImage(c.display, c.back, c.gc, image, 0, 0, left, top, unsigned(width), unsigned(height));
    XDestroyImage(image); // frees data too
}

void CCanvas::Show()
{
    SCanvas& c = *m_canvas;
    // Copies the whole picture to the window's top-left corner. The picture is kept, so drawing
    // can go on and be shown again.
    XCopyArea(c.display, c.back, c.window, c.gc, 0, 0, c.width, c.height, 0, 0);
}

// --- Dialog windows ------------------------------------------------------------------------

bool WindowManagerRunning()
{
    Display* display = TheDisplay();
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
        // Xlib hands 32-bit properties over as an array of longs, even where a long has 64 bits,
        // hence the cast below.
        bool found = XGetWindowProperty(display, from, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                        &remaining, &data) == Success &&
                     type == XA_WINDOW && format == 32 && count == 1;
        if (found)
            *out = ::Window(*reinterpret_cast<unsigned long*>(data));
        // Xlib may allocate data even when the type or count is not the wanted one.
        if (data)
            XFree(data);
        return found;
    };
    ErrorTrap trap(display); // the check window may be gone
    ::Window wm = 0, self = 0;
    // A property left on the root by a dead window manager names a window that is gone or no
    // longer names itself, so the second read or the comparison turns it down.
    bool running = readWindow(DefaultRootWindow(display), &wm) && readWindow(wm, &self) && self == wm;
    running = !trap.Failed() && running;
    AfterRoundTrip(display);
    return running;
}

void ApplyDialogHints(unsigned long native, unsigned long owner, int width, int height, uint32_t background)
{
    Display* display = TheDisplay();
    ::Window window = ::Window(native);
    if (!display || !window)
        return;
    int screen = DefaultScreen(display);
    {
        // Scoped to the request: the palette frees its colour as soon as the background is set.
        Palette palette(display, DefaultVisual(display, screen), DefaultColormap(display, screen));
        XSetWindowBackground(display, window, palette.Pixel(background));
    }
    // Fixed size: a modal frame cannot be resized.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PMinSize | PMaxSize;
    // Equal minimum and maximum are how a client tells the window manager that a window has a
    // fixed size.
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);

    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialogType),
                    1);
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    // Replaces the whole state list. Under EWMH a client writes this property itself only before
    // the window is mapped; later changes go through a message to the root window.
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&modal), 1);
    // Lets the window manager keep the dialog above its owner.
    if (owner)
        XSetTransientForHint(display, window, ::Window(owner));
    XFlush(display);
}

} // namespace x11
} // namespace platform
