/*
 * Shows a small text panel in an engine overlay and updates its figure from the ticks it is given.
 * Create builds the panel and sets m_text last; FrameRendered takes that pointer as the sign that
 * there is something to update, so it may be called whether or not Create succeeded.
 */
#include "scene/FrameRateDisplay.h"

#include "simple/SString.h"

#include <OgreException.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>

namespace
{

const char kOverlayName[] = "VotescapeFrameRate";
const char kPanelName[] = "VotescapeFrameRatePanel";
const char kTextName[] = "VotescapeFrameRateText";
const char kFontName[] = "Votescape/Sans";
const char kPanelMaterial[] = "Votescape/Overlay/Panel";
const int kWidth = 128;
const int kHeight = 32;
const int kMargin = 12;
const DWORD kWindowMs = 1000;

} // namespace

bool CFrameRateDisplay::Create()
{
    try
    {
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        Ogre::Overlay* overlay = overlays.create(kOverlayName);
        // Above the state panel and the tally bar.
        overlay->setZOrder(600);

        auto* panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", kPanelName));
        panel->setMetricsMode(Ogre::GMM_PIXELS);
        panel->setHorizontalAlignment(Ogre::GHA_RIGHT);
        // With right alignment x counts from the picture's right edge: -128 - 12 = -140 leaves a
        // 12 pixel margin beside the panel.
        panel->setPosition(-kWidth - kMargin, kMargin);
        panel->setDimensions(kWidth, kHeight);
        panel->setMaterialName(kPanelMaterial);

        auto* text = static_cast<Ogre::TextAreaOverlayElement*>(overlays.createOverlayElement("TextArea", kTextName));
        text->setMetricsMode(Ogre::GMM_PIXELS);
        text->setPosition(12, 6);
        text->setDimensions(kWidth - 24, kHeight - 12);
        text->setFontName(kFontName);
        text->setCharHeight(20);
        text->setColour(Ogre::ColourValue::White);
        text->setCaption("FPS: --");

        panel->addChild(text);
        overlay->add2D(panel);
        overlay->show();
        // Stored only after the last call that can throw, so a half-built panel is never updated.
        m_overlay = overlay;
        m_text = text;
        return true;
    }
    catch (const Ogre::Exception&)
    {
        // Without its font or material the figure is simply not shown.
        m_overlay = nullptr;
        m_text = nullptr;
        return false;
    }
}

void CFrameRateDisplay::FrameRendered(DWORD tick)
{
    if (!m_text)
        return;
    // The first frame only opens the window and is not counted: the rate needs the intervals
    // between frames, not the frames at both ends.
    if (!m_started)
    {
        m_started = true;
        m_windowStart = tick;
        m_frames = 0;
        return;
    }
    ++m_frames;
    // Unsigned subtraction survives the wrap: from 0xFFFFFF00 to 0x00000300 is 1024 ms.
    DWORD elapsed = tick - m_windowStart; // wraps with the tick count
    if (elapsed < kWindowMs)
        return;
    // Dividing by the real elapsed time, at least 1000 ms here, keeps late frames from skewing the
    // figure: 60 frames in 1003 ms show 59.8.
    m_framesPerSecond = m_frames * 1000.0 / elapsed;
    m_text->setCaption(Simple::FormatString("FPS: %.1f", m_framesPerSecond).c_str());
    m_windowStart = tick;
    m_frames = 0;
}
