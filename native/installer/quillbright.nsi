; The Windows installer: a per-machine install of the program, its invoke
; tool, the WebView2 loader and the licence notices, with an all-users Start
; menu shortcut and an "Apps and features" entry. scripts/package-windows
; builds it and passes every name, the version, the icon and the file lists
; with /D, all taken from native/resources/product.env and the staged files.
;
; Debian's NSIS carries no 64-bit plugins, so this script uses none: the
; pages are NSIS's own and the data-removal choice is an uninstaller
; component rather than a custom dialog.

!ifndef PRODUCT_NAME | PRODUCT_VERSION | VI_VERSION | COMPANY_NAME | IDENTIFIER | EXECUTABLE | ICON_FILE | STAGE_DIR | OUT_FILE | ESTIMATED_SIZE_KB | INSTALL_FILES | UNINSTALL_FILES | CHECKED_FILES
  !error "Build this with scripts/package-windows, which defines the product's identity and files."
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
; The Evergreen WebView2 runtime's client key; its "pv" value holds the
; installed version. A per-machine runtime writes it in the 32-bit view, a
; per-user one under the user's hive.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_URL "https://developer.microsoft.com/microsoft-edge/webview2/"
; The hidden window a running program keeps (src/shell/win32/running_copy.h):
; while it exists the program holds its files, and WM_CLOSE to it closes the
; program the way its own windows do: a change under way finishes, and no
; further change of a profile or restore it is applying starts. Only the
; program in this session is found: a copy in another signed-in user's
; session holds its files unseen, which CheckFilesWritable finds instead,
; and which the copy found here is asked about (COUNT_OTHER_COPIES answers
; one more than the processes besides itself that run the program's file;
; 0 is no answer).
!define RUNNING_COPY_CLASS "QuillbrightRunningCopy"
!define COUNT_OTHER_COPIES 0x8052
; The files this session's running copy holds itself while it runs: the
; program and the loader it loaded. They can be written only once it is
; closed.
!define LOADER "WebView2Loader.dll"
; The uninstaller's exit code when it removed the program but left a data
; folder (named in its log): a file in it is held by another program.
!define EXIT_DATA_LEFT 3

Name "${PRODUCT_NAME}"
Caption "${PRODUCT_NAME} ${PRODUCT_VERSION} Setup"
UninstallCaption "Uninstall ${PRODUCT_NAME}"
OutFile "${OUT_FILE}"
Icon "${ICON_FILE}"
UninstallIcon "${ICON_FILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT_NAME}"
BrandingText "${PRODUCT_NAME} ${PRODUCT_VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VI_VERSION}"
VIFileVersion "${VI_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY_NAME}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COMPANY_NAME}"

Page directory
Page instfiles
UninstPage uninstConfirm
PageEx un.components
  ComponentText "${PRODUCT_NAME} is removed from this computer. Your settings, history and database stay unless you tick the box below." \
    "" "Choose what else to remove:"
PageExEnd
UninstPage instfiles

Var LogFile
; 1 while this session's copy runs and has not been closed yet.
Var OwnCopyRuns

; Silent installs show nothing, so `/LOG=<file>` keeps what they would have
; said (each line is also in the details list of an installer with a window).
!macro Note text
  DetailPrint "${text}"
  ${If} $LogFile != ""
    ; A missing registry value read before sets the error flag too.
    ClearErrors
    FileOpen $R9 $LogFile a
    ${IfNot} ${Errors}
      FileSeek $R9 0 END $R8
      ; A new log starts with a byte-order mark, so Notepad reads it right.
      ${If} $R8 == 0
        FileWriteWord $R9 0xFEFF
      ${EndIf}
      FileWriteUTF16LE $R9 "${text}$\r$\n"
      FileClose $R9
    ${EndIf}
    ClearErrors
  ${EndIf}
!macroend

; Before a file is touched: a running program is closed through its own
; closing road once the user agrees (a silent run agrees), and waited for.
!macro CLOSE_RUNNING_COPY un
Function ${un}CloseRunningCopy
  FindWindow $0 "${RUNNING_COPY_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "${PRODUCT_NAME} is running.$\r$\n$\r$\nChoose OK to close it: a change it is making is finished first, and the rest of a profile or restore it is applying is not made. Choose Cancel to stop." /SD IDOK IDOK close
  !insertmacro Note "Stopped: ${PRODUCT_NAME} is running"
  Abort "${PRODUCT_NAME} is running; close it, then try again."
  close:
  !insertmacro Note "Closing ${PRODUCT_NAME}"
  SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  ; Its window goes last, once the commands under way have finished; the
  ; process ends a moment later, and with it the lock on its files.
  StrCpy $1 0
  ${Do}
    Sleep 250
    IntOp $1 $1 + 1
    FindWindow $0 "${RUNNING_COPY_CLASS}"
    ${If} $0 == 0
    ${OrIf} $1 >= 120
      ${Break}
    ${EndIf}
  ${Loop}
  ${If} $0 != 0
    !insertmacro Note "${PRODUCT_NAME} did not close"
    Abort "${PRODUCT_NAME} did not close; close it, then try again."
  ${EndIf}
  ; Until the program file can be written again (the process has ended).
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\${EXECUTABLE}"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $2 "$INSTDIR\${EXECUTABLE}" a
    ${IfNot} ${Errors}
      FileClose $2
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $1 $1 + 1
    ${If} $1 >= 160
      ${Break}
    ${EndIf}
  ${Loop}
  ClearErrors
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_COPY ""
!insertmacro CLOSE_RUNNING_COPY "un."

; $R4 = the first file the run will replace or remove that exists and cannot
; be written: a program holds it (Quillbright running in another user's
; session holds its own); "" when there is none. The files this session's
; copy holds are left out while it runs.
!macro CHECK_WRITABLE file
  StrCpy $R2 1
  ${If} $OwnCopyRuns == 1
    ${If} "${file}" == "$INSTDIR\${EXECUTABLE}"
    ${OrIf} "${file}" == "$INSTDIR\${LOADER}"
      StrCpy $R2 0
    ${EndIf}
  ${EndIf}
  ${If} $R4 == ""
  ${AndIf} $R2 == 1
  ${AndIf} ${FileExists} "${file}"
    ClearErrors
    FileOpen $R3 "${file}" a
    ${If} ${Errors}
      StrCpy $R4 "${file}"
    ${Else}
      FileClose $R3
    ${EndIf}
  ${EndIf}
!macroend

; Before anything changes, every file the run replaces or removes must be
; writable: stopping half way would leave a new tool beside an old program,
; or a program without its files. When one is not, nothing is changed.
!macro CHECK_FILES_WRITABLE un
Function ${un}CheckFilesWritable
  StrCpy $R4 ""
  !include "${CHECKED_FILES}"
  !if "${un}" == ""
    ; The installer also writes the uninstaller again (the uninstaller runs
    ; from a copy of itself), and replaces the notices folder whole, an
    ; older version's notices too.
    !insertmacro CHECK_WRITABLE "$INSTDIR\uninstall.exe"
    FindFirst $R5 $R6 "$INSTDIR\licences\*"
    ${DoWhile} $R6 != ""
      ${IfNot} ${FileExists} "$INSTDIR\licences\$R6\*.*"
        !insertmacro CHECK_WRITABLE "$INSTDIR\licences\$R6"
      ${EndIf}
      FindNext $R5 $R6
    ${Loop}
    FindClose $R5
  !endif
  ClearErrors
  ${If} $R4 != ""
    !insertmacro Note "Nothing was changed: $R4 is in use. ${PRODUCT_NAME} may be running for another user of this computer."
    MessageBox MB_OK|MB_ICONSTOP "$R4 is in use, so nothing was changed.$\r$\n$\r$\n${PRODUCT_NAME} may be running for another user of this computer. Ask them to close it (or sign them out), then try again." /SD IDOK
    Abort "Nothing was changed: ${PRODUCT_NAME} may be running for another user of this computer."
  ${EndIf}
FunctionEnd
!macroend
!insertmacro CHECK_FILES_WRITABLE ""
!insertmacro CHECK_FILES_WRITABLE "un."

; Check first, then close: this session's running copy is closed only when
; nothing else keeps the run from going through, so it is never closed for
; a run that then changes nothing. Windows keeps the copy's own files from
; being written while it runs, and another user's copy holds the same
; files, so for those the copy is asked whether another process runs the
; program; every other file must be writable already. Once the copy has
; ended, every file is checked again.
!macro CHECK_THEN_CLOSE un
Function ${un}CheckThenClose
  StrCpy $OwnCopyRuns 0
  FindWindow $0 "${RUNNING_COPY_CLASS}"
  ${If} $0 != 0
    StrCpy $OwnCopyRuns 1
    StrCpy $1 0
    SendMessage $0 ${COUNT_OTHER_COPIES} 0 0 $1 /TIMEOUT=5000
    ${If} $1 > 1
      !insertmacro Note "Nothing was changed: $INSTDIR\${EXECUTABLE} is in use by another copy of ${PRODUCT_NAME}, which may be running for another user of this computer."
      MessageBox MB_OK|MB_ICONSTOP "Another copy of ${PRODUCT_NAME} is running, so nothing was changed.$\r$\n$\r$\nIt may be running for another user of this computer. Ask them to close it (or sign them out), then try again." /SD IDOK
      Abort "Nothing was changed: ${PRODUCT_NAME} may be running for another user of this computer."
    ${EndIf}
  ${EndIf}
  Call ${un}CheckFilesWritable
  Call ${un}CloseRunningCopy
  StrCpy $OwnCopyRuns 0
  Call ${un}CheckFilesWritable
FunctionEnd
!macroend
!insertmacro CHECK_THEN_CLOSE ""
!insertmacro CHECK_THEN_CLOSE "un."

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/LOG=" $LogFile
  ${If} ${Errors}
    StrCpy $LogFile ""
  ${EndIf}
  ClearErrors
  ; An earlier install is upgraded where it is, whatever folder is asked for.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

; $0 = the WebView2 runtime's version, or "" when none is installed.
Function FindWebView2
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ; An uninstalled runtime can leave its key behind with this version.
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

Section "-Install"
  Call CheckThenClose
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $1 != ""
    !insertmacro Note "Upgrading ${PRODUCT_NAME} $1 to ${PRODUCT_VERSION} in $INSTDIR"
  ${Else}
    !insertmacro Note "Installing ${PRODUCT_NAME} ${PRODUCT_VERSION} in $INSTDIR"
  ${EndIf}

  Call FindWebView2
  ${If} $0 == ""
    !insertmacro Note "The Microsoft Edge WebView2 Runtime is not installed; ${PRODUCT_NAME} needs it to open its windows. Get it from ${WEBVIEW2_URL}"
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT_NAME} draws its windows with the Microsoft Edge WebView2 Runtime, which is not installed on this computer.$\r$\n$\r$\nThe installation continues; before starting ${PRODUCT_NAME}, install the Evergreen runtime from:$\r$\n${WEBVIEW2_URL}" /SD IDOK
  ${Else}
    !insertmacro Note "Microsoft Edge WebView2 Runtime $0 found"
  ${EndIf}

  ; The notices are ours alone: an older version's are replaced, not merged.
  RMDir /r "$INSTDIR\licences"
  ClearErrors
  !include "${INSTALL_FILES}"
  ${If} ${Errors}
    !insertmacro Note "Some files could not be written to $INSTDIR"
    Abort "Some files could not be written to $INSTDIR; is ${PRODUCT_NAME} still running?"
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "$INSTDIR\${EXECUTABLE}" "" "$INSTDIR\${EXECUTABLE}" 0 \
    SW_SHOWNORMAL "" "${PRODUCT_NAME}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXECUTABLE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro Note "Installed ${PRODUCT_NAME} ${PRODUCT_VERSION}"
SectionEnd

Section "-un.Remove"
  Call un.CheckThenClose
  ; Only what the installer wrote goes, file by file: anything else a user
  ; keeps in the folder stays, and the folder with it.
  !include "${UNINSTALL_FILES}"
  ; A program that could not be removed keeps its way to be removed later.
  ${If} ${FileExists} "$INSTDIR\${EXECUTABLE}"
    Abort "$INSTDIR\${EXECUTABLE} could not be removed; close ${PRODUCT_NAME} and uninstall again."
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Unticked by default, so a silent uninstall keeps the data unless it is
; run with /REMOVEDATA.
; A data folder that could not be removed whole (a file in it is held by
; another program: a database viewer, Quillbright's tool run by this user,
; a virus scanner) is named, with why, in the log, a box and the exit code.
!macro REMOVE_DATA_FOLDER folder
  ${If} ${FileExists} "${folder}\*.*"
    RMDir /r "${folder}"
    ${If} ${FileExists} "${folder}\*.*"
      !insertmacro Note "${folder} was left: a file in it is in use by another program, so it could not be removed. Close that program, then delete the folder."
      MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT_NAME} was removed, but this folder of your data was left:$\r$\n${folder}$\r$\n$\r$\nA file in it is in use by another program. Close that program, then delete the folder." /SD IDOK
      SetErrorLevel ${EXIT_DATA_LEFT}
    ${EndIf}
  ${EndIf}
!macroend

Section /o "un.Also remove my data" un.RemoveData
  ; The data folder is the user's own, under their roaming profile; the
  ; web engine's data lies under their local one.
  SetShellVarContext current
  ${If} $APPDATA != ""
    !insertmacro REMOVE_DATA_FOLDER "$APPDATA\${IDENTIFIER}"
  ${EndIf}
  ${If} $LOCALAPPDATA != ""
    !insertmacro REMOVE_DATA_FOLDER "$LOCALAPPDATA\${IDENTIFIER}"
  ${EndIf}
  SetShellVarContext all
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/LOG=" $LogFile
  ${If} ${Errors}
    StrCpy $LogFile ""
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${un.RemoveData} ${SF_SELECTED}
  ${EndIf}
  ClearErrors
FunctionEnd
