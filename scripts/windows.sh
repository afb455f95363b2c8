#!/usr/bin/env bash
# Builds the native Windows screen saver: FreeType, Expat and OGRE into a cache outside the
# source tree (scripts/windows-deps.sh, once while their sources and options are unchanged),
# then the system code into votescape.scr with MinGW-w64, and the Windows folder
# build-windows/Votescape (with Votescape-windows.zip beside it): the .scr, the DLLs it
# needs, stripped, the media, the licences, a README for Windows users and an example of
# its registry settings. The modules' debug information goes into
# Votescape-windows-symbols.zip beside it.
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
cp windows/Votescape-settings.reg "$out/"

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

# Every module stripped for the download. Its debug information is kept in <module>.debug,
# which the module names in its .gnu_debuglink: unpacked beside the modules, the symbols
# archive gives a debugger (gdb, or a crash dump's reader) everything back.
symbols="$PWD/$build/Votescape-symbols"
rm -rf "$symbols" && mkdir -p "$symbols/Votescape"
mb() { awk -v bytes="$1" 'BEGIN { printf "%.2f MB", bytes / 1000000 }'; }
total_before=0 total_after=0
echo "Modules (before -> stripped):"
for module in "$out"/*.scr "$out"/*.dll; do
  name=$(basename "$module")
  before=$(stat -c %s "$module")
  x86_64-w64-mingw32-objcopy --only-keep-debug "$module" "$symbols/Votescape/$name.debug"
  x86_64-w64-mingw32-strip --strip-all "$module"
  x86_64-w64-mingw32-objcopy --add-gnu-debuglink="$symbols/Votescape/$name.debug" "$module"
  after=$(stat -c %s "$module")
  total_before=$((total_before + before)) total_after=$((total_after + after))
  printf '  %-22s %10s -> %s\n' "$name" "$(mb "$before")" "$(mb "$after")"
done
printf '  %-22s %10s -> %s\n' "all modules" "$(mb "$total_before")" "$(mb "$total_after")"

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
# libstdc++-6.dll and libgcc_s_seh-1.dll: GCC's run-time libraries, GPLv3 with the GCC
# Runtime Library Exception 3.1, as the compiler's Debian package states them.
gcc_copyright=/usr/share/doc/gcc-mingw-w64-base/copyright
{
  echo "libstdc++-6.dll and libgcc_s_seh-1.dll are the run-time libraries of GCC, as"
  echo "Debian's gcc-mingw-w64 $(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix-runtime) ships them. They are licensed"
  echo "under the GNU General Public License, version 3, with version 3.1 of the GCC"
  echo "Runtime Library Exception, which lets programs compiled with GCC, such as"
  echo "Votescape, use them under terms of their own. Both texts follow."
  echo
  sed -n '/^GCC is Copyright/,/^Runtime Library Exception (included in this file):$/p' "$gcc_copyright"
  echo
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^requirements of the license of GCC\.$/p' "$gcc_copyright"
  echo
  echo "------------------------------------------------------------------------------"
  echo
  cat /usr/share/common-licenses/GPL-3
} >"$licences/GCC-runtime.txt"
grep -q '^GCC RUNTIME LIBRARY EXCEPTION$' "$licences/GCC-runtime.txt" &&
  grep -q 'GNU GENERAL PUBLIC LICENSE' "$licences/GCC-runtime.txt" ||
  { echo "windows.sh: the GCC run-time licence is incomplete ($gcc_copyright)" >&2; exit 1; }
for file in "$licences"/*.txt; do
  [ -s "$file" ] || { echo "windows.sh: licence $file is empty" >&2; exit 1; }
done
# Every text in the folder in Notepad's line ends (whatever it had before), its last line
# ended too.
for file in "$out"/*.txt "$out"/*.reg "$licences"/*.txt; do
  sed -i '$a\' "$file"
  sed -i 's/\r*$/\r/' "$file"
done

rm -f "$build/Votescape-windows.zip" "$build/Votescape-windows-symbols.zip"
(cd "$build" && zip -qr Votescape-windows.zip Votescape)
(cd "$symbols" && zip -qr "$PWD/../Votescape-windows-symbols.zip" Votescape)
echo "Windows folder: $PWD/$out ($(ls "$out" | tr '\n' ' '))"
echo "Zip: $PWD/$build/Votescape-windows.zip, $(mb "$(stat -c %s "$build/Votescape-windows.zip")")" \
  "($(mb "$(du -sb "$out" | cut -f1)") unpacked)"
echo "Symbols: $PWD/$build/Votescape-windows-symbols.zip," \
  "$(mb "$(stat -c %s "$build/Votescape-windows-symbols.zip")")"
