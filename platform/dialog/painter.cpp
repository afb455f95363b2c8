// Drawing of a dialog and its controls on the X11 backend's canvas, in a plain flat style: a
// light face, thin grey lines, blue for the default button and the pressed state.
#include "platform/dialog/dialog_state.h"
#include "platform/dialog/font.h"
#include "platform/user/window_table.h"
#include "platform/kernel/utf.h"
#include "platform/x11/backend.h"
#include "platform/x11/canvas.h"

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
const uint32_t kDisabledText = 0x6D6D6D;
const uint32_t kFieldLine = 0x7A7A7A;
const uint32_t kFieldFace = 0xFFFFFF;

// One paint: the backend's canvas and the dialog's font.
struct Canvas
{
    x11::CCanvas& draw;
    const DialogFont& font;

    void Fill(const RECT& r, uint32_t rgb) { draw.Fill(r, rgb); }
    // A one-pixel outline just inside r.
    void Outline(const RECT& r, uint32_t rgb) { draw.Outline(r, rgb); }
    void DottedOutline(const RECT& r, uint32_t rgb) { draw.DottedOutline(r, rgb); }
    // Text with its top-left corner at (x, y), clipped to clip.
    void Text(const std::string& utf8, int x, int y, const RECT& clip, uint32_t rgb)
    {
        draw.Text(utf8, x, y, clip, rgb);
    }
};

std::string TextOf(HWND window)
{
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* target = LookupLocked(window);
    return target ? Utf8FromWide(target->text.c_str()) : std::string();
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
    if (!bitmap.pixels.empty())
        canvas.draw.Picture(bitmap.pixels.data(), bitmap.width, bitmap.height, picture.rect.left, picture.rect.top);
}

// A read-only field, as Windows draws one: the dialog's face in a thin frame.
void PaintEdit(Canvas& canvas, const Control& edit)
{
    bool readOnly = (edit.style & ES_READONLY) != 0;
    canvas.Fill(edit.rect, readOnly ? kFace : kFieldFace);
    canvas.Outline(edit.rect, kFieldLine);
    int y = edit.rect.top + (edit.rect.bottom - edit.rect.top - canvas.font.Height()) / 2;
    canvas.Text(TextOf(edit.window), edit.rect.left + 3, y, Inset(edit.rect, 2), kText);
}

// The box at the left, as high as a line of text, then the text; greyed when disabled.
void PaintCheckBox(Canvas& canvas, const Control& box)
{
    bool disabled = (box.style & WS_DISABLED) != 0;
    int size = canvas.font.Height() - 2;
    int top = box.rect.top + (box.rect.bottom - box.rect.top - size) / 2;
    RECT square{box.rect.left, top, box.rect.left + size, top + size};
    canvas.Fill(square, disabled ? kFace : kFieldFace);
    canvas.Outline(square, disabled ? kButtonLine : kFieldLine);
    if (box.checked)
        canvas.Fill(Inset(square, 3), disabled ? kDisabledText : kText);
    int y = box.rect.top + (box.rect.bottom - box.rect.top - canvas.font.Height()) / 2;
    canvas.Text(TextOf(box.window), square.right + 4, y, box.rect, disabled ? kDisabledText : kText);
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
    if (!state.font)
        return;
    // Drawn off the screen first, so that a pressed button does not flicker.
    std::unique_ptr<x11::CCanvas> draw =
        x11::CCanvas::Begin(GetNativeWindowHandle(state.window), state.width, state.height, state.font->Get());
    if (!draw)
        return;
    Canvas canvas{*draw, *state.font};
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
        case ControlKind::Edit:
            PaintEdit(canvas, control);
            break;
        case ControlKind::CheckBox:
            PaintCheckBox(canvas, control);
            break;
        }
    }
    draw->Show();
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
    return x11::WindowManagerRunning();
}

void ApplyDialogHints(const DialogState& state, HWND owner)
{
    x11::ApplyDialogHints(GetNativeWindowHandle(state.window), owner ? GetNativeWindowHandle(owner) : 0, state.width,
                          state.height, kFace);
}

void FocusDialog(const DialogState& state)
{
    x11::FocusNativeWindow(GetNativeWindowHandle(state.window));
}

std::unique_ptr<DialogFont> OpenDialogFont(const char* family, int pointSize)
{
    auto font = std::make_unique<DialogFont>();
    if (!font->Open(family, pointSize))
        return nullptr;
    return font;
}

} // namespace dialog
} // namespace platform
