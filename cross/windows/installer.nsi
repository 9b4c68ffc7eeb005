; Corvane's Windows installer: both plug-ins' VST3s (Corvane, Corvane Studio) where hosts look for them, its factory presets
; in the shared preset folder, the app and the renderer under Program Files, a
; Start-menu entry and an uninstaller that Windows lists. Built by cross/windows/package.sh, which passes STAGE (the files) and OUTFILE;
; the identity comes from the generated identity.nsh.
Unicode true
Target amd64-unicode
!include "identity.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_DIR "$COMMONFILES64\VST3"
; The shared factory presets of VST3 (with the all-users context, $APPDATA is
; C:\ProgramData): VST3 Presets\<maker>\<plug-in>.
!define PRESETS_ROOT "$APPDATA\VST3 Presets"
!define PRESETS_DIR "${PRESETS_ROOT}\${COMPANY}\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COMPANY}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext all
  SetRegView 64

  SetOutPath "$INSTDIR"
  File "${STAGE}\${PRODUCT}.exe"
  File "${STAGE}\${STUDIO_FILE}.exe"
  File "${STAGE}\corvane-render.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  SetOutPath "${VST3_DIR}"
  File /r "${STAGE}\VST3\${PRODUCT}.vst3"
  File /r "${STAGE}\VST3\${STUDIO_FILE}.vst3"

  SetOutPath "${PRESETS_DIR}"
  File "${STAGE}\VST3 Presets\*.vstpreset"

  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
  CreateShortcut "$SMPROGRAMS\${STUDIO_PRODUCT}.lnk" "$INSTDIR\${STUDIO_FILE}.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes exactly what the installer put down; shared folders stay unless empty.
Section "Uninstall"
  SetShellVarContext all
  SetRegView 64

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${STUDIO_PRODUCT}.lnk"
  RMDir /r "${VST3_DIR}\${PRODUCT}.vst3"
  RMDir /r "${VST3_DIR}\${STUDIO_FILE}.vst3"
  RMDir "${VST3_DIR}"
  RMDir /r "${PRESETS_DIR}"
  RMDir "${PRESETS_ROOT}\${COMPANY}"
  RMDir "${PRESETS_ROOT}"
  Delete "$INSTDIR\${PRODUCT}.exe"
  Delete "$INSTDIR\${STUDIO_FILE}.exe"
  Delete "$INSTDIR\corvane-render.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
