// The engine's plug-ins, loaded from the plug-in file as the engine's root would load them,
// with one difference: every path reaches the engine in a form it can open
// (EngineFilePath). The file names the real plug-in folder in UTF-8, and on Windows the
// engine would read that in the system code page, which may not spell it.
#pragma once

#include <OgreRoot.h>

#include <string>

// Loads every "Plugin" of the file from its "PluginFolder" (a folder that is empty or begins
// with '.' is taken relative to the file's own folder; OGRE_PLUGIN_DIR overrides it, as for
// the engine). A missing or unreadable file is logged and loads nothing; a plug-in that
// cannot be loaded raises the engine's exception. Window thread.
void LoadEnginePlugins(Ogre::Root& root, const std::string& pluginFile);
