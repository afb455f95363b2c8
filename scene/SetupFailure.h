// What the user reads when the engine fails during scene set-up: plain words about what is
// missing and what to do, never the engine's source file and line (the log keeps those).
#pragma once

#include <OgreException.h>

#include <string>
#include <vector>

// The box's caption for every failure the saver shows.
extern const char kFailureCaption[];

// A render system that the graphics driver cannot carry (the engine's "OpenGL 1.5 is not
// supported") gets one sentence naming the version needed and the remedy; any other engine
// failure its short description and where the details are. Any thread.
std::string DescribeSetupFailure(const Ogre::Exception& error);

// The render system the settings name (wanted) is not among those the engine's plug-ins
// gave it (available; none when its plug-in did not load): which one, and where the details
// are. Any thread.
std::string DescribeMissingRenderSystem(const std::string& wanted, const std::vector<std::string>& available);
