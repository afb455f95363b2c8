; Votescape's installer for Windows, built by scripts/windows.sh with makensis:
;
;   makensis -DVERSION=1.5 -DVERSION_QUAD=1.5.0.0 -DFILES=<installer-files.nsh>
;            -DUNFILES=<uninstaller-files.nsh> -DICON=<Votescape.ico>
;            -DOUTFILE=<Votescape-1.5-setup.exe> [-DSIGN=<scripts/sign-windows.sh>] installer.nsi
;
; A per-user install that needs no administrator: the folder goes to
; %LOCALAPPDATA%\Programs\Votescape, a Start-menu entry opens the settings, Apps & features
; lists it with its uninstaller, and (on by default) it becomes the current screen saver, the
; previous one being noted so that removing Votescape gives it back. Both run silently with /S.
;
; The uninstaller deletes the files the installer wrote by name (FILES and UNFILES are made
; from the same list), never a folder with whatever is in it: a folder chosen by hand may
; hold the user's own files. The user's settings and data (%APPDATA%\Quillmere\Votescape and
; HKCU\Software\Quillmere\Votescape) are kept unless the user ticks their removal, or passes
; /RemoveUserData to a silent uninstall.

Unicode true
; The saver is a 64-bit program; so is its installer (Windows refuses it on a 32-bit system).
Target amd64-unicode
SetCompressor /SOLID lzma
; A signed release signs the uninstaller too, as makensis writes it into the installer.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
!endif

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Votescape"
!define PUBLISHER "Quillmere"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Votescape"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SETTINGS_SHORTCUT "$SMPROGRAMS\Votescape settings.lnk"
; SystemParametersInfo: turn the screen saver on or off, store it, tell every window.
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATE_AND_SEND 3

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Votescape"
RequestExecutionLevel user
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "Votescape screen saver setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2024 Quillmere"
VIAddVersionKey /LANG=1033 "OriginalFilename" "Votescape-${VERSION}-setup.exe"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\votescape.scr"
!define MUI_FINISHPAGE_RUN_PARAMETERS "/c"
!define MUI_FINISHPAGE_RUN_TEXT "Open the Votescape settings"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Votescape" SecFiles
  SectionIn RO
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SETTINGS_SHORTCUT}" "$INSTDIR\votescape.scr" "/c" "$INSTDIR\votescape.scr" 0 \
    SW_SHOWNORMAL "" "Settings of the Votescape screen saver"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\votescape.scr,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The saver as Windows' Screen Saver Settings would choose it: the path in SCRNSAVE.EXE (its
; short form, which has no spaces, where the volume has short names) and the saver turned on.
; What was there before is noted in the uninstall key, once: a reinstall over ourselves keeps
; the note of the saver from before the first install.
Section "Make Votescape the current screen saver" SecSaver
  GetFullPathName /SHORT $1 "$INSTDIR\votescape.scr"
  ${If} $1 == ""
    StrCpy $1 "$INSTDIR\votescape.scr"
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "SaverChanged"
  ${If} ${Errors}
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} ${Errors}
      WriteRegDWORD HKCU "${UNINSTALL_KEY}" "PreviousSaverAbsent" 1
    ${Else}
      WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousSaver" "$0"
    ${EndIf}
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousSaverActive" "$0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "SaverChanged" "$1"
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$1"
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})'
SectionEnd

Function .onInit
  SetShellVarContext current
FunctionEnd

Section "un.Votescape" SecUnFiles
  SectionIn RO
  ; The screen saver first, while the uninstall key still holds what it replaced; only if it
  ; is still ours: a saver the user has chosen since stays.
  ClearErrors
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "SaverChanged"
  ${IfNot} ${Errors}
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $0 == $1
    ${OrIf} $0 == "$INSTDIR\votescape.scr"
      ClearErrors
      ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "PreviousSaverAbsent"
      ${If} $2 == 1
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${Else}
        ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "PreviousSaver"
        WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$2"
      ${EndIf}
      ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "PreviousSaverActive"
      ${If} $2 == "0"
        System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATE_AND_SEND})'
      ${ElseIf} $2 == ""
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive" ; there was none
      ${EndIf}
    ${EndIf}
  ${EndIf}

  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The default location's parent, when nothing else is in it.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "${SETTINGS_SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Also remove my Votescape settings and data" SecUnUserData
  RMDir /r "$APPDATA\Quillmere\Votescape"
  RMDir "$APPDATA\Quillmere"
  DeleteRegKey HKCU "Software\Quillmere\Votescape"
  DeleteRegKey /ifempty HKCU "Software\Quillmere"
SectionEnd

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/RemoveUserData" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecUnUserData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
