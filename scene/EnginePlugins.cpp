/*
 * Reads the plug-in file, settles on one folder from the file or the environment, and has the
 * engine's root load each plug-in listed.
 */
#include "scene/EnginePlugins.h"

#include "platform/win32.h"

#include <OgreConfigFile.h>
#include <OgreLogManager.h>
#include <OgreStringConverter.h>

#include <cstdlib>

void LoadEnginePlugins(Ogre::Root& root, const std::string& pluginFile)
{
    Ogre::ConfigFile file;
    try
    {
        file.load(EngineFilePath(pluginFile.c_str()));
    }
    catch (const Ogre::Exception& error)
    {
        Ogre::LogManager::getSingleton().logError(error.getDescription() + " - skipping automatic plugin loading");
        return;
    }

    std::string folder = file.getSetting("PluginFolder");
    Ogre::StringUtil::trim(folder);
    if (folder.empty() || folder[0] == '.')
    {
        // The slash stays with the prefix: "conf/plugins.cfg" and "./lib" give "conf/./lib".
        std::string::size_type slash = pluginFile.find_last_of("/\\");
        folder = (slash == std::string::npos ? std::string() : pluginFile.substr(0, slash + 1)) + folder;
    }
    if (const char* override = std::getenv("OGRE_PLUGIN_DIR"))
        folder = override;
    // An empty folder gets no slash, which would turn a bare plug-in name into a path from the
    // file system's root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';

    for (const std::string& name : file.getMultiSetting("Plugin"))
        root.loadPlugin(EngineFilePath((folder + name).c_str()));
}
