// What scripts/windows.sh hands out besides the saver itself, checked from Linux: the licence
// of every part of every module in the folder, and the signing of the modules and the
// installer with a certificate made here for the test.
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "votescape/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{

std::string Folder()
{
    return VOTESCAPE_WINDOWS_BUILD "/Votescape";
}

std::string Installer()
{
    return VOTESCAPE_WINDOWS_BUILD "/Votescape-" VOTESCAPE_VERSION "-setup.exe";
}

std::string Quote(const std::string& text)
{
    return "'" + support::ReplaceAll(text, "'", "'\\''") + "'";
}

// What each shipped file contains, found by reading the engine's build and the Windows
// script: the licence that covers each part, a phrase of that licence, and a marker (text the
// part leaves in the module) where one shows the part is really there.
struct SPart
{
    const char* file; // in the folder
    const char* part;
    const char* licence; // in Licenses/
    const char* says;
    const char* marker; // or null
};

const SPart kParts[] = {
    {"votescape.scr", "Votescape", "Votescape.txt", "Census", "Votescape"},
    {"votescape.scr", "Expat", "Expat.txt", "Permission is hereby granted", "expat_2.5.0"},
    {"votescape.scr", "MinGW-w64 run-time", "MinGW-w64.txt", "mingw-w64-crt", nullptr},
    {"OgreMain.dll", "OGRE", "OGRE.txt", "Torus Knot Software Ltd", "OGRE"},
    {"OgreMain.dll", "MurmurHash3", "MurmurHash3.txt", "placed in the public", nullptr},
    {"OgreOverlay.dll", "OGRE's overlay", "OGRE.txt", "Permission is hereby granted", "Overlay"},
    {"OgreOverlay.dll", "OpenGUI's UTF string", "OpenGUI.txt", "OpenGUI", nullptr},
    {"OgreOverlay.dll", "FreeType", "FreeType.txt", "The FreeType Project LICENSE", "truetype"},
    {"OgreOverlay.dll", "FreeType's BDF driver", "FreeType.txt", "Computing Research Labs", "bdf"},
    {"OgreOverlay.dll", "FreeType's PCF driver", "FreeType.txt", "Copyright (C) 2000 by Francesco Zappa Nardelli",
     "pcf"},
    {"OgreOverlay.dll", "zlib in FreeType's gzip module", "zlib.txt", "Jean-loup Gailly", "inflate 1.2"},
    {"RenderSystem_GL.dll", "OGRE's GL render system", "OGRE.txt", "Torus Knot Software Ltd", "OpenGL Rendering Subsystem"},
    {"RenderSystem_GL.dll", "GLEW", "GLEW.txt", "The OpenGL Extension Wrangler Library", "Missing GL version"},
    {"RenderSystem_GL.dll", "GLEW's Mesa notice", "GLEW.txt", "Mesa 3-D graphics library", nullptr},
    {"RenderSystem_GL.dll", "GLEW's Khronos notice", "GLEW.txt", "Copyright (c) 2007 The Khronos Group Inc.", nullptr},
    {"RenderSystem_GL.dll", "nvparse", "nvparse.txt", "As a special exception", "!!RC1.0"},
    {"Codec_STBI.dll", "OGRE's image codec", "OGRE.txt", "Torus Knot Software Ltd", nullptr},
    {"Codec_STBI.dll", "stb_image", "stb_image.txt", "Sean Barrett", "unknown image type"},
    {"libstdc++-6.dll", "GCC's C++ library", "GCC-runtime.txt", "GCC RUNTIME LIBRARY EXCEPTION", nullptr},
    {"libgcc_s_seh-1.dll", "GCC's run-time library", "GCC-runtime.txt", "GNU GENERAL PUBLIC LICENSE", nullptr},
    {"libwinpthread-1.dll", "MinGW-w64's winpthreads", "MinGW-w64.txt", "mingw-w64-libraries/winpthreads", nullptr},
    {"media/fonts/DejaVuSans.ttf", "DejaVu Sans", "DejaVu-fonts.txt", "Bitstream Vera", nullptr},
    {"media/fonts/DejaVuSans-Bold.ttf", "DejaVu Sans Bold", "DejaVu-fonts.txt", "Bitstream Vera", nullptr},
};

// Every module and font of the folder is listed above, each part's notice is in its licence
// file, and each part with a marker is in its module; README.txt names every licence file.
TEST(WindowsLicences, EveryShippedPartHasItsNotice)
{
    std::set<std::string> listed;
    for (const SPart& part : kParts)
    {
        SCOPED_TRACE(std::string(part.file) + ": " + part.part);
        listed.insert(part.file);
        std::string licence = support::ReadFile(Folder() + "/Licenses/" + part.licence);
        EXPECT_NE(licence.find(part.says), std::string::npos) << part.licence << " lacks \"" << part.says << "\"";
        if (part.marker)
        {
            std::string module = support::ReadFile(Folder() + "/" + part.file);
            ASSERT_FALSE(module.empty());
            EXPECT_NE(module.find(part.marker), std::string::npos) << "no \"" << part.marker << "\" in the module";
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder()))
    {
        std::string extension = entry.path().extension().string();
        if (extension != ".scr" && extension != ".dll" && extension != ".ttf")
            continue;
        std::string relative = std::filesystem::relative(entry.path(), Folder()).generic_string();
        EXPECT_TRUE(listed.count(relative)) << relative << " is shipped, but no licence is listed for it";
    }
    std::string readme = support::ReadFile(Folder() + "/README.txt");
    for (const auto& entry : std::filesystem::directory_iterator(Folder() + "/Licenses"))
        EXPECT_NE(readme.find(entry.path().filename().string()), std::string::npos)
            << "README.txt does not name " << entry.path().filename();
}

// A code-signing certificate of the test's own, as a .pfx with a password, like the one a
// maintainer is given.
class Signing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(Installer())) << "run scripts/windows.sh first";
        setenv("PASSWORD", password.c_str(), 1); // openssl reads it from there
        std::string made = support::RunAndCapture(
            "cd " + Quote(folder.Path()) +
            " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Votescape test signer'"
            " -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature -keyout key.pem -out cert.pem"
            " 2>&1 && openssl pkcs12 -export -inkey key.pem -in cert.pem -out cert.pfx -passout env:PASSWORD 2>&1"
            " && echo made");
        ASSERT_NE(made.find("made"), std::string::npos) << made;
    }

    // Runs the signing script on copies of the files; its output.
    std::string Sign(const std::vector<std::string>& files, const std::string& password)
    {
        std::string command = "VOTESCAPE_SIGN_PFX=" + Quote(folder.File("cert.pfx")) +
                              " VOTESCAPE_SIGN_PASSWORD=" + Quote(password) + " " +
                              Quote(VOTESCAPE_SOURCE_DIR "/scripts/sign-windows.sh");
        for (const std::string& file : files)
            command += " " + Quote(file);
        return support::RunAndCapture(command + " 2>&1; echo \"exit $?\"");
    }

    std::string Verify(const std::string& file)
    {
        return support::RunAndCapture("osslsigncode verify -CAfile " + Quote(folder.File("cert.pem")) + " -in " +
                                      Quote(file) + " 2>&1");
    }

    support::CTempFolder folder{"signing"};
    const std::string password = "t3st-pa55word of the signer";
};

TEST_F(Signing, SignsEveryModuleAndTheInstallerVerifiably)
{
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    {
        std::string extension = entry.path().extension().string();
        if (extension == ".scr" || extension == ".dll")
        {
            copies.push_back(folder.File(entry.path().filename().string()));
            std::filesystem::copy_file(entry.path(), copies.back());
        }
    }
    copies.push_back(folder.File("setup.exe"));
    std::filesystem::copy_file(Installer(), copies.back());
    ASSERT_GE(copies.size(), 9u);

    std::string output = Sign(copies, password);
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
    EXPECT_EQ(output.find(password), std::string::npos) << "the password is in the output";
    for (const std::string& copy : copies)
    {
        std::string verified = Verify(copy);
        EXPECT_NE(verified.find("Signature verification: ok"), std::string::npos) << copy << "\n" << verified;
        EXPECT_NE(verified.find("Subject: /CN=Votescape test signer"), std::string::npos) << verified;
        EXPECT_NE(verified.find("Message digest algorithm  : SHA256"), std::string::npos) << verified;
    }
    // An unsigned module does not verify: the check above is not a formality.
    EXPECT_EQ(Verify(Installer()).find("Signature verification: ok"), std::string::npos);
}

TEST_F(Signing, AWrongPasswordSignsNothing)
{
    std::string copy = folder.File("votescape.scr");
    std::filesystem::copy_file(Folder() + "/votescape.scr", copy);
    std::string before = support::ReadFile(copy);
    std::string output = Sign({copy}, "not the password");
    EXPECT_EQ(output.find("exit 0"), std::string::npos) << output;
    EXPECT_NE(output.find("wrong password"), std::string::npos) << output;
    EXPECT_EQ(support::ReadFile(copy), before);
}

} // namespace
