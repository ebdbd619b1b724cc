; The Windows installer: per user, no administrator rights, 64-bit.
; makensis -DVERSION=0.1.0 -DSOURCE=<cmake --install folder> -DICONE=<neria.ico>
;          -DSORTIE=<Neria-Setup-0.1.0-x64.exe> packaging/neria.nsi
; (scripts/package windows gives them.)
Unicode true
Target amd64-unicode
ManifestDPIAware true

!ifndef VERSION | SOURCE | ICONE | SORTIE
  !error "VERSION, SOURCE, ICONE and SORTIE must be given with -D"
!endif

!define EDITEUR "The Neria developers"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\Neria"
!define DESINSTALLEUR "Desinstaller Neria.exe"

Name "Neria"
OutFile "${SORTIE}"
; The user's own programs folder: nothing here needs elevation.
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Neria"
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Neria"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=0 "FileDescription" "Installation de Neria ${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© ${EDITEUR}"

!include "MUI2.nsh"
; makensis works from this file's folder.
!include "neria-en-cours.nsh"
!insertmacro NERIA_FONCTIONS_EN_COURS ""
!insertmacro NERIA_FONCTIONS_EN_COURS "un."
!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\neria.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

; In the folder chosen (the directory page comes first), before any file.
Section "Neria"
  SetShellVarContext current
  Call NeriaExiger
  SetOutPath "$INSTDIR"
  ClearErrors
  File "${SOURCE}\neria.exe"
  File "${SOURCE}\neria-cli.exe"
  File "${SOURCE}\CHANGELOG.md"
  File "/oname=neria.ico" "${ICONE}"
  SetOutPath "$INSTDIR\images"
  File "${SOURCE}\images\*.png"
  SetOutPath "$INSTDIR"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Les fichiers de Neria n'ont pas pu être écrits dans $INSTDIR." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  WriteUninstaller "$INSTDIR\${DESINSTALLEUR}"
  CreateShortCut "$SMPROGRAMS\Neria.lnk" "$INSTDIR\neria.exe" "" "$INSTDIR\neria.ico" 0 SW_SHOWNORMAL "" "Neria ${VERSION}"

  ; The entry of the installed programs, for this user only.
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayName" "Neria"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\neria.ico"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\${DESINSTALLEUR}"'
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\${DESINSTALLEUR}" /S'
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  Call un.NeriaExiger
FunctionEnd

; The program's files and what it added (the start at logon, the shortcut,
; the installed programs' entry): the user's data folder (%LOCALAPPDATA%\Neria,
; apart from this one) stays, and so would a file the user put here.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMSTARTUP\Neria.cmd"
  Delete "$SMSTARTUP\nerio_auto.bat"
  Delete "$SMPROGRAMS\Neria.lnk"
  Delete "$INSTDIR\neria.exe"
  Delete "$INSTDIR\neria-cli.exe"
  Delete "$INSTDIR\CHANGELOG.md"
  Delete "$INSTDIR\neria.ico"
  RMDir /r "$INSTDIR\images"
  Delete "$INSTDIR\${DESINSTALLEUR}"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\neria.exe"
  ${OrIf} ${FileExists} "$INSTDIR\neria-cli.exe"
    MessageBox MB_OK|MB_ICONSTOP "Neria n'a pas pu être retiré de $INSTDIR." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
SectionEnd
