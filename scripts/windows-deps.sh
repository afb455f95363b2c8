#!/usr/bin/env bash
# Builds the libraries the Windows saver needs and Debian has no MinGW-w64 build of
# (FreeType, Expat, OGRE 1.12.10 with the GL render system) from their source archives,
# into a cache outside the source tree, and prints the prefix they are installed in.
# The prefix is keyed by a hash of the archives, this recipe, the toolchain file and the
# compiler, so it is built once and reused while none of them changes.
#
#   scripts/windows-deps.sh            build if needed, print the prefix
#
# VOTESCAPE_THIRD_PARTY: folder of the archives (default /work/shared/third_party)
# VOTESCAPE_WINDOWS_CACHE: cache folder (default $XDG_CACHE_HOME/votescape-windows)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
sources="${VOTESCAPE_THIRD_PARTY:-/work/shared/third_party}"
cache="${VOTESCAPE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/votescape-windows}"
toolchain="$here/windows/toolchain-mingw64.cmake"
jobs=$(nproc)

(cd "$sources" && sha256sum --quiet -c SHA256SUMS) >&2 ||
  { echo "windows-deps: archives in $sources do not match their SHA256SUMS" >&2; exit 1; }

key=$( { cat "$sources/SHA256SUMS" "$0" "$toolchain"; x86_64-w64-mingw32-g++-posix --version | head -1; } |
  sha256sum | cut -c1-16)
prefix="$cache/$key"
mkdir -p "$cache"

# One builder at a time; a second caller waits and then finds the prefix ready.
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/$key.work"
rm -rf "$work" "$prefix"
mkdir -p "$work"
log="$cache/$key.log"
echo "windows-deps: building FreeType, Expat and OGRE into $prefix (log: $log)" >&2
{
  set -x
  common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOTESCAPE_WINDOWS_PREFIX="$prefix"
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")
  cd "$work"
  for archive in freetype-2.12.1 expat-2.5.0 ogre-1.12.10-core; do
    mkdir -p "src/$archive" && tar -xzf "$sources/$archive.tar.gz" -C "src/$archive"
  done
  ft=src/freetype-2.12.1; [ -f "$ft/CMakeLists.txt" ] || ft=$(dirname "$(ls -d src/freetype-2.12.1/*/CMakeLists.txt | head -1)")
  ex=src/expat-2.5.0; [ -f "$ex/CMakeLists.txt" ] || ex=$(dirname "$(ls -d src/expat-2.5.0/*/CMakeLists.txt src/expat-2.5.0/*/*/CMakeLists.txt 2>/dev/null | head -1)")
  og=src/ogre-1.12.10-core; [ -f "$og/CMakeLists.txt" ] || og=$(dirname "$(ls -d src/ogre-1.12.10-core/*/CMakeLists.txt | head -1)")

  cmake -S "$ft" -B build/freetype "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
  cmake --build build/freetype -j"$jobs" --target install

  cmake -S "$ex" -B build/expat "${common[@]}" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
  cmake --build build/expat -j"$jobs" --target install

  # Only what the saver loads: OgreMain, the overlay component, the GL render system and
  # the PNG codec. Nothing is downloaded (no bundled dependencies, no Dear ImGui).
  cmake -S "$og" -B build/ogre "${common[@]}" -DOGRE_BUILD_DEPENDENCIES=OFF \
    -DOGRE_BUILD_SAMPLES=OFF -DOGRE_BUILD_TOOLS=OFF -DOGRE_BUILD_TESTS=OFF -DOGRE_INSTALL_DOCS=OFF \
    -DOGRE_INSTALL_SAMPLES=OFF -DOGRE_BUILD_COMPONENT_BITES=OFF -DOGRE_BUILD_COMPONENT_OVERLAY=ON \
    -DOGRE_BUILD_COMPONENT_OVERLAY_IMGUI=OFF -DOGRE_BUILD_COMPONENT_RTSHADERSYSTEM=OFF \
    -DOGRE_BUILD_RTSHADERSYSTEM_SHADERS=OFF -DOGRE_BUILD_COMPONENT_TERRAIN=OFF \
    -DOGRE_BUILD_COMPONENT_PAGING=OFF -DOGRE_BUILD_COMPONENT_VOLUME=OFF -DOGRE_BUILD_COMPONENT_PROPERTY=OFF \
    -DOGRE_BUILD_COMPONENT_MESHLODGENERATOR=OFF -DOGRE_BUILD_COMPONENT_HLMS=OFF \
    -DOGRE_BUILD_COMPONENT_PYTHON=OFF -DOGRE_BUILD_COMPONENT_JAVA=OFF -DOGRE_BUILD_COMPONENT_CSHARP=OFF \
    -DOGRE_BUILD_RENDERSYSTEM_GL=ON -DOGRE_BUILD_RENDERSYSTEM_GL3PLUS=OFF -DOGRE_BUILD_RENDERSYSTEM_GLES2=OFF \
    -DOGRE_BUILD_RENDERSYSTEM_D3D9=OFF -DOGRE_BUILD_RENDERSYSTEM_D3D11=OFF \
    -DOGRE_BUILD_PLUGIN_STBI=ON -DOGRE_BUILD_PLUGIN_BSP=OFF -DOGRE_BUILD_PLUGIN_OCTREE=OFF \
    -DOGRE_BUILD_PLUGIN_PCZ=OFF -DOGRE_BUILD_PLUGIN_PFX=OFF -DOGRE_BUILD_PLUGIN_DOT_SCENE=OFF \
    -DOGRE_BUILD_PLUGIN_ASSIMP=OFF -DOGRE_BUILD_PLUGIN_EXRCODEC=OFF -DOGRE_BUILD_PLUGIN_FREEIMAGE=OFF \
    -DOGRE_BUILD_PLUGIN_CG=OFF -DOGRE_CONFIG_ENABLE_ZIP=OFF
  cmake --build build/ogre -j"$jobs" --target install
} >"$log" 2>&1 || { echo "windows-deps: build failed, see $log" >&2; exit 1; }

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
