#!/usr/bin/env bash
# Builds the native Windows screen saver: FreeType, Expat and OGRE into a cache outside the
# source tree (scripts/windows-deps.sh, once while their sources and options are unchanged),
# then the system code into votescape.scr with MinGW-w64, and the Windows folder
# build-windows/Votescape (with Votescape-windows.zip beside it): the .scr, the DLLs it
# needs, stripped, the media, the licences, a README for Windows users and an example of
# its registry settings; and the installer Votescape-<version>-setup.exe of that folder
# (NSIS). The modules' debug information goes into Votescape-windows-symbols.zip beside it.
# With VOTESCAPE_SIGN_PFX and VOTESCAPE_SIGN_PASSWORD set, the modules and the installer are
# signed (scripts/sign-windows.sh).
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
  cmake --build "$build" -j"$jobs" --target votescape saver_probe add_resources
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

# OGRE's build makes its DLLs without a version resource; each gets one here, added through
# Windows' own resource updating (windows/add_resources.cpp, under Wine), so that Explorer's
# Details, installers and support staff can tell what the file is.
ogre_version=1.12.10
for pair in "OgreMain|OGRE 3D engine" "OgreOverlay|OGRE overlay component" \
            "RenderSystem_GL|OGRE OpenGL render system" "Codec_STBI|OGRE image codec (stb_image)"; do
  name=${pair%%|*} description=${pair#*|}
  cat >"$build/$name-version.rc" <<RC
1 VERSIONINFO
FILEVERSION ${ogre_version//./,},0
PRODUCTVERSION ${ogre_version//./,},0
FILEFLAGSMASK 0x3f
FILEFLAGS 0
FILEOS 0x40004
FILETYPE 2
FILESUBTYPE 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "OGRE (ogre3d.org), built for Votescape by Quillmere"
      VALUE "FileDescription", "$description"
      VALUE "FileVersion", "$ogre_version"
      VALUE "InternalName", "$name"
      VALUE "LegalCopyright", "Copyright (c) 2000-2013 Torus Knot Software Ltd; MIT License"
      VALUE "OriginalFilename", "$name.dll"
      VALUE "ProductName", "OGRE"
      VALUE "ProductVersion", "$ogre_version"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
  x86_64-w64-mingw32-windres -O res "$build/$name-version.rc" "$build/$name-version.res"
  "$build/wine-test.sh" "$build/add_resources.exe" "Z:$PWD/$out/$name.dll" "Z:$PWD/$build/$name-version.res" >/dev/null ||
    { echo "windows.sh: could not add the version resource to $name.dll" >&2; exit 1; }
done

# The licences of what the folder holds: the engine with the code it carries (GLEW with
# Mesa's and Khronos' notices, nvparse and its Bison parsers, stb_image, MurmurHash3,
# OpenGUI's UTF string), FreeType (with its BDF and PCF drivers and the zlib of its gzip
# module) and Expat linked into the modules, the MinGW-w64 and GCC run-time DLLs, the fonts,
# and ours with the map and poll data's sources. tests/windows lists them module by module.
licences="$out/Licenses"
mkdir -p "$licences"
ogre_file() { tar -xzOf "$VOTESCAPE_THIRD_PARTY/ogre-1.12.10-core.tar.gz" "ogre-1.12.10/$1"; }
freetype_file() { tar -xzOf "$VOTESCAPE_THIRD_PARTY/freetype-2.12.1.tar.gz" "freetype-2.12.1/$1"; }
ogre_file LICENSE >"$licences/OGRE.txt"
{
  echo "RenderSystem_GL.dll, OGRE's OpenGL render system, contains the OpenGL Extension"
  echo "Wrangler Library (GLEW) as OGRE 1.12.10 bundles it, with the Mesa and Khronos"
  echo "notices of its headers. They follow as glew.h states them."
  echo
  ogre_file RenderSystems/GL/include/GL/glew.h | sed -n '1,/^#ifndef __glew_h__/p' | sed '$d'
} >"$licences/GLEW.txt"
{
  echo "RenderSystem_GL.dll contains nvparse, NVIDIA's parser of register-combiner,"
  echo "texture-shader and vertex programs, as OGRE 1.12.10 bundles it"
  echo "(RenderSystems/GL/src/nvparse). It carries no licence notice of its own; OGRE"
  echo "distributes it within its render system under the MIT licence in OGRE.txt. Its"
  echo "parsers were generated by GNU Bison, whose output may be used under terms of"
  echo "one's choice by this exception, as the generated files state it:"
  echo
  ogre_file RenderSystems/GL/src/nvparse/_ps1.0_parser.cpp | sed -n '/As a special exception/,/version 2.2 of Bison/p'
  echo
  echo "Its scanners were generated by flex 2.5, which puts no terms on the scanners it"
  echo "generates."
} >"$licences/nvparse.txt"
{
  echo "Codec_STBI.dll contains stb_image and stb_image_write by Sean Barrett, as OGRE"
  echo "1.12.10 bundles them:"
  echo
  ogre_file PlugIns/STBICodec/src/stbi/stb_image.h | sed -n '/^This software is available under 2 licenses/,/^WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE\.$/p'
} >"$licences/stb_image.txt"
{
  echo "OgreMain.dll contains MurmurHash3, as OGRE 1.12.10 bundles it:"
  echo
  ogre_file OgreMain/src/OgreMurmurHash3.cpp | sed -n '2,3p' | sed 's|^// *||'
} >"$licences/MurmurHash3.txt"
{
  echo "OgreOverlay.dll contains OGRE's UTF string (OgreUTFString), modified from OpenGUI:"
  echo
  ogre_file Components/Overlay/include/OgreUTFString.h | sed -n '/^\/\/ Modified from OpenGUI/,/^\/\/ For brevity/p' | sed 's|^// \{0,1\}||'
} >"$licences/OpenGUI.txt"
{
  echo "OgreOverlay.dll contains FreeType 2.12.1, used under the FreeType License (below),"
  echo "with its BDF and PCF drivers (their notices follow it) and its gzip module, which"
  echo "contains zlib (zlib.txt)."
  echo
  freetype_file LICENSE.TXT
  echo
  freetype_file docs/FTL.TXT
  echo
  echo "--- src/bdf/README ---"
  freetype_file src/bdf/README | sed -n '/^License$/,/^\*\*\* Portions/p' | sed '$d'
  freetype_file src/bdf/README | sed -n '/^\*\*\* Portions/,/^SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE\.$/p' | sed -n '1,/DEALINGS IN THE SOFTWARE/p'
  echo
  echo "--- src/pcf/README ---"
  freetype_file src/pcf/README | sed -n '/^License$/,/^Credits$/p' | sed '$d'
} >"$licences/FreeType.txt"
{
  echo "OgreOverlay.dll contains zlib $(freetype_file src/gzip/zlib.h | sed -n 's/^#define ZLIB_VERSION "\(.*\)"$/\1/p'), inside FreeType's gzip module:"
  echo
  freetype_file src/gzip/zlib.h | sed -n '/^\/\* zlib.h/,/^\*\//p'
} >"$licences/zlib.txt"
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

# A release is signed: with a certificate given (scripts/sign-windows.sh says how), every
# module before it goes into the zip and the installer, then the uninstaller (as makensis
# writes it) and the installer itself.
signing=()
if [ -n "${VOTESCAPE_SIGN_PFX:-}" ]; then
  scripts/sign-windows.sh "$out"/*.scr "$out"/*.dll
  signing=(-DSIGN="$PWD/scripts/sign-windows.sh")
fi

rm -f "$build/Votescape-windows.zip" "$build/Votescape-windows-symbols.zip"
(cd "$build" && zip -qr Votescape-windows.zip Votescape)
(cd "$symbols" && zip -qr "$PWD/../Votescape-windows-symbols.zip" Votescape)

# The installer (windows/installer.nsi) of the same folder. Its two file lists are made here
# from one listing of the folder, so the uninstaller deletes by name exactly what was installed.
version=$(sed -n 's/^#define VOTESCAPE_VERSION "\(.*\)"$/\1/p' "$build/generated/votescape/version.h")
quad=$(sed -n 's/^#define VOTESCAPE_VERSION_QUAD "\(.*\)"$/\1/p' "$build/generated/votescape/version.h")
setup="$build/Votescape-$version-setup.exe"
files="$PWD/$build/installer-files.nsh" unfiles="$PWD/$build/uninstaller-files.nsh"
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
  rel=${dir#.}
  rel=${rel#/}
  case "$rel" in *'"'* | *'$'* | *'`'*) echo "windows.sh: a name makensis would misread: $rel" >&2; exit 1 ;; esac
  echo "SetOutPath \"\$INSTDIR${rel:+\\${rel//\//\\}}\"" >>"$files"
  while IFS= read -r file; do
    case "$file" in *'"'* | *'$'* | *'`'*) echo "windows.sh: a name makensis would misread: $file" >&2; exit 1 ;; esac
    name=${file#./}
    echo "File \"$PWD/$out/$name\"" >>"$files"
    echo "Delete \"\$INSTDIR\\${name//\//\\}\"" >>"$unfiles"
  done < <(cd "$out" && find "${rel:-.}" -mindepth 1 -maxdepth 1 -type f | sort)
done < <(cd "$out" && find . -type d | sort)
while IFS= read -r dir; do
  rel=${dir#./}
  echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$unfiles"
done < <(cd "$out" && find . -mindepth 1 -type d | sort -r)
rm -f "$setup"
makensis -V2 -DVERSION="$version" -DVERSION_QUAD="$quad" -DFILES="$files" -DUNFILES="$unfiles" \
  -DICON="$PWD/resources/Votescape.ico" -DOUTFILE="$PWD/$setup" "${signing[@]}" windows/installer.nsi >/dev/null
[ ${#signing[@]} -gt 0 ] && scripts/sign-windows.sh "$setup"

echo "Windows folder: $PWD/$out ($(ls "$out" | tr '\n' ' '))"
echo "Zip: $PWD/$build/Votescape-windows.zip, $(mb "$(stat -c %s "$build/Votescape-windows.zip")")" \
  "($(mb "$(du -sb "$out" | cut -f1)") unpacked)"
echo "Installer: $PWD/$setup, $(mb "$(stat -c %s "$setup")")"
echo "Symbols: $PWD/$build/Votescape-windows-symbols.zip," \
  "$(mb "$(stat -c %s "$build/Votescape-windows-symbols.zip")")"
