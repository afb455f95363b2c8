# The product's one version: project(VERSION) in the top-level CMakeLists.txt, for
# everything that shows it: the generated header votescape/version.h (--version, the
# configuration dialog, the Windows resources), the Windows manifest, the Debian package
# (packaging/Package.cmake). The texts written by hand that name it are checked here.
foreach(part MAJOR MINOR PATCH TWEAK)
  set(VOTESCAPE_VERSION_${part} 0)
  if(PROJECT_VERSION_${part})
    set(VOTESCAPE_VERSION_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()
set(VOTESCAPE_VERSION_QUAD
    "${VOTESCAPE_VERSION_MAJOR}.${VOTESCAPE_VERSION_MINOR}.${VOTESCAPE_VERSION_PATCH}.${VOTESCAPE_VERSION_TWEAK}")

# Generated files live under build/generated; code includes "votescape/version.h".
set(VOTESCAPE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${VOTESCAPE_GENERATED_DIR}/votescape/version.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Votescape.manifest.in ${VOTESCAPE_GENERATED_DIR}/votescape/Votescape.manifest
               @ONLY)
include_directories(${VOTESCAPE_GENERATED_DIR})

# The changelog's newest entry and the manual page's title line name the version by hand.
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^votescape \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for ${PROJECT_VERSION}: ${newest}")
endif()
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/votescape.6 title REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT title MATCHES "\"Votescape ${version_pattern}\"")
  message(FATAL_ERROR "doc/votescape.6: the title line does not name version ${PROJECT_VERSION}: ${title}")
endif()
