; The per-user Windows installer of Mirvo. Built by the target `installer`
; (packaging/windows/CMakeLists.txt), which passes the build's identity:
;   PRODUCT, PUBLISHER, IDENTIFIER, VERSION, HOMEPAGE  names and version
;   EXE, ICON, OUTFILE                                 input and output files
;   EXIT_REQUEST_TAG                                   the channel message that ends a running copy
;
; No administrator rights: everything goes under the user's own profile and
; HKEY_CURRENT_USER. The browsing data (%LOCALAPPDATA%\<identifier>) is the
; program's, not the installer's: an update keeps it and the uninstaller only
; removes it when asked to.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTUP_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define DATA_FOLDER "$LOCALAPPDATA\${IDENTIFIER}"
!define PROGRAM "$INSTDIR\mirvo.exe"
!define START_MENU_SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define DESKTOP_SHORTCUT "$DESKTOP\${PRODUCT}.lnk"
; The running copy's single-instance window: class and title.
!define LISTENER_CLASS "${IDENTIFIER}-sic"
!define LISTENER_TITLE "${IDENTIFIER}-siw"
; The stable channel of the Evergreen WebView2 runtime, as EdgeUpdate registers it.
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

Var closed_running_copy

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "$(run_program)"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; English first: the language for any system language without its own texts.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString desktop_shortcut ${LANG_ENGLISH} "Desktop shortcut"
LangString desktop_shortcut ${LANG_RUSSIAN} "Ярлык на рабочем столе"
LangString run_program ${LANG_ENGLISH} "Run ${PRODUCT}"
LangString run_program ${LANG_RUSSIAN} "Запустить ${PRODUCT}"
LangString delete_data ${LANG_ENGLISH} "Also delete my data"
LangString delete_data ${LANG_RUSSIAN} "Также удалить мои данные"
LangString still_running ${LANG_ENGLISH} "${PRODUCT} is still running. Exit it from its icon in the notification area, then choose Retry."
LangString still_running ${LANG_RUSSIAN} "${PRODUCT} всё ещё работает. Закройте программу через её значок в области уведомлений и нажмите «Повтор»."
LangString runtime_missing ${LANG_ENGLISH} "${PRODUCT} needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer.$\r$\n$\r$\nOpen Microsoft's download page now?"
LangString runtime_missing ${LANG_RUSSIAN} "Для работы ${PRODUCT} нужна среда выполнения Microsoft Edge WebView2, а на этом компьютере она не установлена.$\r$\n$\r$\nОткрыть страницу загрузки Microsoft?"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}"

; Asks a running copy to exit the way the tray's exit item does: the exit
; request on its single-instance channel (WM_COPYDATA to its listener window).
; Then waits for the process itself to end, so that its files are free. Never
; kills anything: a copy that stays gets a Retry/Cancel question, and Cancel
; (or a silent run) gives up with nothing changed.
!macro DEFINE_CLOSE_RUNNING_COPY prefix
Function ${prefix}CloseRunningCopy
  StrCpy $closed_running_copy 0
  retry:
  FindWindow $0 "${LISTENER_CLASS}" "${LISTENER_TITLE}"
  ${If} $0 = 0
    Return
  ${EndIf}
  DetailPrint "Asking the running ${PRODUCT} to exit"
  System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1) i'
  ; SYNCHRONIZE: enough to wait for the end of the process.
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2'
  ; COPYDATASTRUCT: dwData (pointer-sized), cbData, padding, lpData.
  System::Call '*(p ${EXIT_REQUEST_TAG}, i 0, i 0, p 0) p .r3'
  ; SMTO_ABORTIFHUNG: a hung copy does not hang the installer.
  System::Call 'user32::SendMessageTimeoutW(p r0, i ${WM_COPYDATA}, p $HWNDPARENT, p r3, i 2, i 10000, *p .r4) p'
  System::Free $3
  ${If} $2 != 0
    System::Call 'kernel32::WaitForSingleObject(p r2, i 20000) i .r4'
    System::Call 'kernel32::CloseHandle(p r2)'
  ${Else}
    ; Without a handle to the process, its window going away is the sign.
    StrCpy $4 1
    ${For} $5 1 80
      Sleep 250
      FindWindow $0 "${LISTENER_CLASS}" "${LISTENER_TITLE}"
      ${If} $0 = 0
        StrCpy $4 0
        ${Break}
      ${EndIf}
    ${Next}
  ${EndIf}
  ${If} $4 <> 0
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(still_running)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 3
    Abort
  ${EndIf}
  StrCpy $closed_running_copy 1
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_RUNNING_COPY ""
!insertmacro DEFINE_CLOSE_RUNNING_COPY "un."

; Gives the shortcut on the stack the program's AppUserModelID, the one the
; program sets for its process, so that Windows groups its taskbar button and
; notifications with the shortcut. Through IShellLinkW, IPersistFile and
; IPropertyStore (PKEY_AppUserModel_ID is {9F4C2855-...}, 5; VT_LPWSTR is 31).
Function SetShortcutAppId
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  System::Call 'ole32::CoCreateInstance(g "{00021401-0000-0000-C000-000000000046}", p 0, i 1, g "{000214F9-0000-0000-C000-000000000046}", *p .r1) i .r5'
  ${If} $5 = 0
    System::Call '$1->0(g "{0000010B-0000-0000-C000-000000000046}", *p .r2) i .r5'
    ${If} $5 = 0
      ; IPersistFile::Load(path, STGM_READWRITE)
      System::Call '$2->5(w r0, i 2) i .r5'
      ${If} $5 = 0
        System::Call '$1->0(g "{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}", *p .r3) i .r5'
        ${If} $5 = 0
          System::Call '*(g "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}", i 5) p .r4'
          System::Call '*(&w64 "${IDENTIFIER}") p .r6'
          System::Call '*(&i2 31, &i2 0, &i2 0, &i2 0, p r6, p 0) p .r7'
          ; IPropertyStore::SetValue, then Commit
          System::Call '$3->6(p r4, p r7) i .r5'
          ${If} $5 = 0
            System::Call '$3->7() i .r5'
          ${EndIf}
          System::Free $7
          System::Free $6
          System::Free $4
          System::Call '$3->2()'
          ${If} $5 = 0
            ; IPersistFile::Save(NULL, TRUE): back into the file it was loaded from
            System::Call '$2->6(p 0, i 1) i .r5'
          ${EndIf}
        ${EndIf}
      ${EndIf}
      System::Call '$2->2()'
    ${EndIf}
    System::Call '$1->2()'
  ${EndIf}
  ${If} $5 <> 0
    DetailPrint "The shortcut $0 has no AppUserModelID (error $5)"
  ${EndIf}
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The runtime registers its version with EdgeUpdate per machine or per user;
; the program looks in the same places when it starts.
Function CheckWebViewRuntime
  SetRegView 32
  ReadRegStr $0 HKLM "SOFTWARE\Microsoft\EdgeUpdate\ClientState\${WEBVIEW2_CLIENT}" "EBWebView"
  ${If} $0 == ""
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\ClientState\${WEBVIEW2_CLIENT}" "EBWebView"
  ${EndIf}
  ${If} $0 == ""
    ReadRegStr $0 HKLM "SOFTWARE\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  SetRegView default
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    DetailPrint "The Microsoft Edge WebView2 Runtime is not installed"
    MessageBox MB_YESNO|MB_ICONINFORMATION "$(runtime_missing)" /SD IDNO IDNO done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
  ${EndIf}
  done:
FunctionEnd

Section "-Program"
  SetShellVarContext current
  Call CloseRunningCopy
  SetOutPath "$INSTDIR"
  File "/oname=mirvo.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${START_MENU_SHORTCUT}" "${PROGRAM}"
  Push "${START_MENU_SHORTCUT}"
  Call SetShortcutAppId

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"${PROGRAM}",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  Call CheckWebViewRuntime
SectionEnd

Section /o "$(desktop_shortcut)" desktop_section
  CreateShortcut "${DESKTOP_SHORTCUT}" "${PROGRAM}"
  Push "${DESKTOP_SHORTCUT}"
  Call SetShortcutAppId
SectionEnd

Function .onInstSuccess
  ; A silent update that closed the user's copy starts the new one, in the
  ; notification area as at log-on. Interactively the finish page asks.
  ${If} ${Silent}
  ${AndIf} $closed_running_copy = 1
    Exec '"${PROGRAM}" --minimized'
  ${EndIf}
FunctionEnd

Section "-un.Program"
  SetShellVarContext current
  Call un.CloseRunningCopy
  Delete "$INSTDIR\mirvo.exe"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: nothing the user put there goes with it.
  RMDir "$INSTDIR"
  Delete "${START_MENU_SHORTCUT}"
  Delete "${DESKTOP_SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The program's own start-with-system entry, under its product name: per
  ; user, or per machine where the program could write there (an elevated
  ; user); without the rights to the latter, deleting it fails harmlessly.
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "${PRODUCT}"
  DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
  DeleteRegValue HKLM "${STARTUP_APPROVED_KEY}" "${PRODUCT}"
SectionEnd

Section /o "un.$(delete_data)" delete_data_section
  RMDir /r "${DATA_FOLDER}"
SectionEnd

; /DELETEDATA ticks "Also delete my data" for a silent uninstall.
Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DELETEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${delete_data_section} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
