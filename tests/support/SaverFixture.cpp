/*
 * Ties a test to its own display and data folder, and hands both to the saver through environment
 * variables.
 */
#include "tests/support/SaverFixture.h"

namespace support
{

SaverFixture::SaverFixture(const std::string& screen) : display(SDisplayOptions{screen, true})
{
}

void SaverFixture::SetUp()
{
    // Checked here because gtest's fatal assertions return from the function, which a constructor
    // does not allow.
    ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
    ASSERT_FALSE(appData.Path().empty());
}

std::map<std::string, std::string> SaverFixture::Environment(const std::map<std::string, std::string>& extra) const
{
    std::map<std::string, std::string> environment = {
        {"DISPLAY", display.Name()}, {"XDG_DATA_HOME", appData.Path()}, {"VOTESCAPE_NO_DIALOGS", "1"}};
    // Empty values are kept, since MergeEnvironment takes them as removals.
    for (const auto& [name, value] : extra)
        environment[name] = value;
    return environment;
}

std::string SaverFixture::LogPath() const
{
    return AppDataDir(appData.Path()) + "/Votescape.log";
}

} // namespace support
