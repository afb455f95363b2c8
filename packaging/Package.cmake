# The Debian package: `cpack --config build/CPackConfig.cmake` (or `cmake --build build
# --target package`) writes votescape_<version>_amd64.deb with what `cmake --install
# --prefix /usr` lays out, plus the copyright file and changelog Debian asks for.
# The product's version, as --version and the dialog show it (resources/Version.cmake).
set(VOTESCAPE_PACKAGE_VERSION "${PROJECT_VERSION}")

# Debian's documentation folder: the copyright file, and the changelog (changelog.gz: the
# package is native) compressed without a time stamp so that the package builds the same
# each time.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/votescape)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9nc '${CMAKE_CURRENT_LIST_DIR}/changelog' > '${changelog}'"
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  VERBATIM)
add_custom_target(votescape_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION share/doc/votescape)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME votescape)
set(CPACK_PACKAGE_VERSION ${VOTESCAPE_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_CONTACT "Quillmere <votescape@quillmere.net>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D map of U.S. presidential polling, as a screen saver")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://votescape.quillmere.net/")
# The first line of the Description field is the summary above; this is the rest, its
# paragraphs separated by an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Votescape draws the United States as a three-dimensional map of states, each
coloured by the party that leads the latest presidential polling there. The
camera tours the states, a panel shows each state's percentages and electoral
votes, eight spotlights wander over the map and a bar adds up the electoral
votes of each side.

It is an XScreenSaver display mode (add it to the programs list, then choose
Votescape in xscreensaver-settings) and also runs in a window of its own or
full screen.")
if(VOTESCAPE_FEED)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

votescape-feed turns the public poll tables into the poll document that the
savers download from a feed URL (HTTPS checked), to publish on any web host.")
endif()
# Depends from the libraries the executable links; the engine's render system and image
# codec are plug-ins it loads at run time from the engine's own package, and the overlay's
# text uses the DejaVu fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver")
include(CPack)
