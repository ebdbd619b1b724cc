; A running Neria, for the installer and the uninstaller: found by its
; single-instance mutex or by a program file of $INSTDIR that cannot be
; opened for writing (Windows keeps a running program's file locked), then
; closed: first as the user would (taskkill without /F asks its windows to
; close), then ended, each time waiting for the files to come free.
!include LogicLib.nsh

!define NERIA_MUTEX "Local\Neria.Instance"
; SYNCHRONIZE: enough to learn that the mutex exists.
!define NERIA_SYNCHRONIZE 0x00100000

!macro NERIA_FONCTIONS_EN_COURS UN
; $0 <- 1 while a Neria runs, else 0.
Function ${UN}NeriaEnCours
  Push $1
  Push $2
  StrCpy $0 0
  System::Call 'kernel32::OpenMutexW(i ${NERIA_SYNCHRONIZE}, i 0, w "${NERIA_MUTEX}") p .r1'
  ${If} $1 != 0
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 1
  ${EndIf}
  ${ForEach} $2 0 1 + 1
    ${If} $2 == 0
      StrCpy $1 "$INSTDIR\neria.exe"
    ${Else}
      StrCpy $1 "$INSTDIR\neria-cli.exe"
    ${EndIf}
    ${If} ${FileExists} $1
      ClearErrors
      FileOpen $1 $1 a
      ${If} ${Errors}
        StrCpy $0 1
      ${Else}
        FileClose $1
      ${EndIf}
    ${EndIf}
  ${Next}
  Pop $2
  Pop $1
FunctionEnd

; Waits up to $1 × 200 ms for Neria to end; $0 as NeriaEnCours.
Function ${UN}NeriaAttendre
  ${Do}
    Call ${UN}NeriaEnCours
    ${If} $0 == 0
    ${OrIf} $1 <= 0
      ${ExitDo}
    ${EndIf}
    Sleep 200
    IntOp $1 $1 - 1
  ${Loop}
FunctionEnd

; Closes a running Neria; $0 <- 0 once it is gone, 1 if it would not end.
Function ${UN}NeriaFermer
  Push $1
  DetailPrint "Fermeture de Neria..."
  nsExec::Exec 'taskkill /IM neria.exe /IM neria-cli.exe'
  Pop $1
  StrCpy $1 25
  Call ${UN}NeriaAttendre
  ${If} $0 == 1
    ; Kept in the notification area, or not answering: ended.
    nsExec::Exec 'taskkill /F /IM neria.exe /IM neria-cli.exe'
    Pop $1
    StrCpy $1 50
    Call ${UN}NeriaAttendre
  ${EndIf}
  Pop $1
FunctionEnd

; Nothing of Neria running, or asks (interactive) and closes it; quits with
; exit code 1 when the user declines and 2 when Neria would not end.
Function ${UN}NeriaExiger
  Call ${UN}NeriaEnCours
  ${If} $0 == 1
    ${IfNot} ${Silent}
      MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "Neria est ouvert et doit être fermé pour continuer.$\n$\nOK : fermer Neria maintenant.$\nAnnuler : ne rien changer." IDOK +3
      SetErrorLevel 1
      Quit
    ${EndIf}
    Call ${UN}NeriaFermer
    ${If} $0 == 1
      MessageBox MB_OK|MB_ICONSTOP "Neria n'a pas pu être fermé. Fermez-le, puis recommencez." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
