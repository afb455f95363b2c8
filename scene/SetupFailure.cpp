/*
 * Turns a failure to start drawing into one message for the user: an exception is sorted by its
 * type and then by the wording of its description, while a missing render system is described from
 * the names that were found.
 */
#include "scene/SetupFailure.h"

const char kFailureCaption[] = "Votescape";

namespace
{

// "OpenGL 1.5 is not supported" gives "1.5"; anything else the empty string.
std::string MissingOpenGlVersion(const std::string& description)
{
    const std::string head = "OpenGL ";
    const std::string tail = " is not supported";
    // The length test comes first so that the subtractions here and below cannot wrap; it also
    // turns away a description with nothing between head and tail.
    if (description.size() <= head.size() + tail.size() || description.compare(0, head.size(), head) != 0 ||
        description.compare(description.size() - tail.size(), tail.size(), tail) != 0)
        return std::string();
    // For "OpenGL 1.5 is not supported", 27 - 7 - 17 leaves 3 characters from position 7: "1.5".
    std::string version = description.substr(head.size(), description.size() - head.size() - tail.size());
    if (version.find_first_not_of("0123456789.") != std::string::npos)
        return std::string();
    return version;
}

} // namespace

std::string DescribeSetupFailure(const Ogre::Exception& error)
{
    // A rendering error worded differently yields an empty version and falls through to the
    // general sentence.
    if (dynamic_cast<const Ogre::RenderingAPIException*>(&error))
    {
        std::string version = MissingOpenGlVersion(error.getDescription());
        if (!version.empty())
            return "Votescape needs OpenGL " + version +
                   " or later, which this computer's graphics driver does not offer: install the driver from "
                   "the maker of the graphics card (in a virtual machine or a remote desktop, turn on its 3D "
                   "acceleration).";
    }
    return "Votescape could not start the map: " + error.getDescription() + ". Votescape.log has the details.";
}

std::string DescribeMissingRenderSystem(const std::string& wanted, const std::vector<std::string>& available)
{
    std::string text = "Votescape could not start the map: ";
    if (available.empty())
        text += "the engine's drawing plug-in (RenderSystem_GL) did not load";
    else
    {
        text += "the engine cannot draw with \"" + wanted + "\", only with";
        // The separator carries the opening quote, so two names read "A", "B".
        for (size_t i = 0; i < available.size(); ++i)
            text += (i == 0 ? " \"" : ", \"") + available[i] + "\"";
    }
    return text + ". Votescape.log has the details.";
}
