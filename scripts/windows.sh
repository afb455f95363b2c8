#!/usr/bin/env bash
# Builds the native Windows screen saver: FreeType, Expat and OGRE into a cache outside the
# source tree (scripts/windows-deps.sh, once while their sources and options are unchanged),
# then the system code into votescape.scr with MinGW-w64, and the Windows folder
# build-windows/Votescape (with Votescape-windows.zip beside it): the .scr, the DLLs it
# needs, the media and a README for Windows users.
#
#   scripts/windows.sh           install the packages, build, make the folder
#   scripts/windows.sh --tests   the same, with the Windows unit tests (run by scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
votescape_install_packages "${VOTESCAPE_WINDOWS_PACKAGES[@]}"

tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
jobs=$(nproc)
build=build-windows
mingw=/usr/x86_64-w64-mingw32
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")

# The archives sit in shared/ beside the clone (CI lays it out the same way).
if [ -z "${VOTESCAPE_THIRD_PARTY:-}" ] && [ -f "$PWD/../shared/third_party/SHA256SUMS" ]; then
  export VOTESCAPE_THIRD_PARTY="$(cd "$PWD/../shared/third_party" && pwd)"
fi
export VOTESCAPE_THIRD_PARTY="${VOTESCAPE_THIRD_PARTY:-/work/shared/third_party}"
prefix=$(scripts/windows-deps.sh)
echo "Windows dependencies: $prefix"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/toolchain-mingw64.cmake" \
  -DVOTESCAPE_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
  -DVOTESCAPE_GTEST_SOURCE=/usr/src/googletest >/dev/null
if [ $tests = ON ]; then
  cmake --build "$build" -j"$jobs"
else
  cmake --build "$build" -j"$jobs" --target votescape saver_probe
fi

# The folder: the saver, the engine's plug-ins (loaded by name, so listed here), every DLL
# they import that Windows does not have, the media with the DejaVu fonts, the README.
out="$build/Votescape"
rm -rf "$out" && mkdir -p "$out"
cp "$build/votescape.scr" "$out/"
cp "$prefix/bin/RenderSystem_GL.dll" "$prefix/bin/Codec_STBI.dll" "$out/"
cp -r media "$out/media"
cp windows/media/resources.cfg "$out/media/config/resources.cfg"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
  "$out/media/fonts/"
cp windows/README-Windows.txt "$out/README.txt"

find_dll() {
  local dir
  for dir in "$prefix/bin" "$prefix/lib" "$mingw/lib" "$mingw/bin" "$gcc_runtime"; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
  done
  return 1
}
# Imports of every module in the folder, until nothing new turns up; what is not found
# is a DLL of Windows itself.
while :; do
  added=0
  for module in "$out"/*.scr "$out"/*.dll; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p'); do
      [ -f "$out/$dll" ] && continue
      if path=$(find_dll "$dll"); then
        cp "$path" "$out/$dll"
        added=1
      fi
    done
  done
  [ $added = 0 ] && break
done

# The licences of what the folder holds: the engine, the libraries linked into it, the
# MinGW-w64 run-time DLLs, the fonts, and ours with the map and poll data's sources.
licences="$out/Licenses"
mkdir -p "$licences"
tar -xzOf "$VOTESCAPE_THIRD_PARTY/ogre-1.12.10-core.tar.gz" ogre-1.12.10/LICENSE >"$licences/OGRE.txt"
tar -xzOf "$VOTESCAPE_THIRD_PARTY/freetype-2.12.1.tar.gz" freetype-2.12.1/docs/FTL.TXT >"$licences/FreeType.txt"
tar -xzOf "$VOTESCAPE_THIRD_PARTY/expat-2.5.0.tar.gz" expat-2.5.0/COPYING >"$licences/Expat.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licences/MinGW-w64.txt"
cp /usr/share/doc/fonts-dejavu-core/copyright "$licences/DejaVu-fonts.txt"
cp packaging/copyright "$licences/Votescape.txt"
for file in "$licences"/*.txt; do
  [ -s "$file" ] || { echo "windows.sh: licence $file is empty" >&2; exit 1; }
  sed -i 's/$/\r/' "$file" # Notepad's line ends
done

rm -f "$build/Votescape-windows.zip"
(cd "$build" && zip -qr Votescape-windows.zip Votescape)
echo "Windows folder: $PWD/$out ($(ls "$out" | tr '\n' ' '))"
echo "Zip: $PWD/$build/Votescape-windows.zip"
