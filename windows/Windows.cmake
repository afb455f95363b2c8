# The native Windows screen saver, votescape.scr, cross-built with MinGW-w64 against the
# dependencies scripts/windows-deps.sh built (VOTESCAPE_WINDOWS_PREFIX). The system code is
# the same; the platform layer is the real Windows API with the Windows side of platform/
# (the screen-saver framework's window, files and loop, and our extensions).
# Included from the top-level CMakeLists.txt when the target system is Windows.

enable_language(RC)

# The wide literals of the system code are WCHAR (TEXT with UNICODE); localtime_r is
# MinGW-w64's POSIX form; Windows 7 is the oldest system the saver targets.
add_compile_definitions(UNICODE _UNICODE _POSIX_THREAD_SAFE_FUNCTIONS=200112L _WIN32_WINNT=0x0601
                        WINVER=0x0601)
# The saver shares the C++ runtime DLLs with the engine's DLLs: one copy of each in the
# process, so that engine exceptions and strings cross the module boundary safely.

# The third-party packages of this build, found here once: the engine and expat from the
# dependencies' prefix; GoogleTest is built from source by windows/tests.
find_package(OGRE 1.12 REQUIRED CONFIG COMPONENTS Overlay)
find_package(EXPAT REQUIRED)
find_package(Threads REQUIRED)
# expat is linked statically: its header must not ask for the DLL's symbols.
set_property(TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)

# The engine under the name the subsystems link to on every platform.
add_library(PkgConfig::OGRE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::OGRE INTERFACE OgreMain OgreOverlay)

# The platform (the Windows libraries, and our part: platform/screensaver/windows,
# platform/windows and the framework's shared logic) and the system code.
votescape_add_system()

# The framework's entry point is linked into the saver itself, with the resources.
add_executable(votescape WIN32 resources/Votescape.rc)
target_link_libraries(votescape PRIVATE votescape_framework votescape_system)
target_link_options(votescape PRIVATE -municode)
set_target_properties(votescape PROPERTIES SUFFIX ".scr")
# windres finds the picture and the icon through the include path.
set_property(SOURCE resources/Votescape.rc APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/resources/picture.bmp
             ${CMAKE_SOURCE_DIR}/resources/Votescape.ico ${VOTESCAPE_GENERATED_DIR}/votescape/Votescape.manifest
             ${VOTESCAPE_GENERATED_DIR}/votescape/version.h)

# Packaging: gives the engine's DLLs, which OGRE's build makes without a resource script, their
# version resources (scripts/windows.sh runs it under Wine).
add_executable(add_resources windows/add_resources.cpp)
target_link_options(add_resources PRIVATE -municode -static)
set_target_properties(add_resources PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(windows/tests)
endif()
