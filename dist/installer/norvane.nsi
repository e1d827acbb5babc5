; The Norvane installer and its uninstaller. Made by scripts/make-artifacts.sh, which passes:
;   VERSION  the program's version ("25.11.1")
;   STAGE    the folder holding exactly the files to install (the distribution folder's shipped files)
;   LISTS    the folder holding install-files.nsh and uninstall-files.nsh, written from STAGE
;   OUTFILE  where the installer goes
; Both run silently with /S. The uninstaller keeps the user's settings, undo sets, backups and install
; records unless the user agrees to remove them (silently: only with /REMOVEDATA).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Norvane"
!define PUBLISHER "Quillmark Software"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Norvane"
!define ABOUT_URL "https://www.quillmark-software.example/norvane/"
!define FILE_ATTRIBUTE_DIRECTORY 0x10
!define FILE_ATTRIBUTE_REPARSE_POINT 0x400

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2025 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Norvane"
    ; The running program would keep its files: ask it to close first.
    FindWindow $0 "NORVANECLASS"
    ${If} $0 <> 0
        MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "Norvane is running. Close it, then choose OK to go on." \
            /SD IDCANCEL IDOK +2
        Abort "Norvane is running."
    ${EndIf}
    ClearErrors
    !include "${LISTS}\install-files.nsh"
    ${If} ${Errors}
        DetailPrint "Some files could not be written."
        SetErrorLevel 2
        Abort "Some files could not be written: Norvane is not installed completely."
    ${EndIf}
    CreateDirectory "$INSTDIR\data"
    CreateDirectory "$INSTDIR\bkup"
    CreateDirectory "$INSTDIR\undo"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Norvane.exe" "" "$INSTDIR\Norvane.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${ABOUT_URL}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Norvane.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes the folder's files and folders below it, never entering a folder link: a link is removed itself
; (its target stays). The folder itself is removed when it ends empty. Errors flag set on a failure.
Function un.RemoveTreeKeepingLinks
    Exch $R0 ; the folder
    Push $R1
    Push $R2
    Push $R3
    ${IfNot} ${FileExists} "$R0\*.*"
        Goto done
    ${EndIf}
    FindFirst $R1 $R2 "$R0\*"
    ${DoWhile} $R2 != ""
        ${If} $R2 != "."
        ${AndIf} $R2 != ".."
            System::Call 'kernel32::GetFileAttributesW(w "$R0\$R2") i .R3'
            ${If} $R3 = -1
                SetErrors
            ${ElseIf} $R3 & ${FILE_ATTRIBUTE_REPARSE_POINT}
                ${If} $R3 & ${FILE_ATTRIBUTE_DIRECTORY}
                    RMDir "$R0\$R2"
                ${Else}
                    Delete "$R0\$R2"
                ${EndIf}
            ${ElseIf} $R3 & ${FILE_ATTRIBUTE_DIRECTORY}
                Push "$R0\$R2"
                Call un.RemoveTreeKeepingLinks
            ${Else}
                Delete "$R0\$R2"
            ${EndIf}
        ${EndIf}
        FindNext $R1 $R2
    ${Loop}
    FindClose $R1
    RMDir "$R0"
    done:
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

Section "Uninstall"
    FindWindow $0 "NORVANECLASS"
    ${If} $0 <> 0
        MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "Norvane is running. Close it, then choose OK to go on." \
            /SD IDCANCEL IDOK +2
        Abort "Norvane is running."
    ${EndIf}
    StrCpy $3 0 ; 1: something could not be removed
    ClearErrors
    !include "${LISTS}\uninstall-files.nsh"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ${If} ${Errors}
        StrCpy $3 1
    ${EndIf}

    ; The user's own data: settings, undo sets, backups, install records and privacy control points.
    StrCpy $1 0
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVEDATA" $2
    ${IfNot} ${Errors}
        StrCpy $1 1
    ${ElseIfNot} ${Silent}
        MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
            "Also remove your Norvane settings, registry undo sets, backups and install records?$\r$\n$\r$\nWithout them, registry changes Norvane made can no longer be undone." \
            IDNO +2
        StrCpy $1 1
    ${EndIf}
    ClearErrors
    ${If} $1 = 1
        Delete "$INSTDIR\norvane.ini"
        Push "$INSTDIR\undo"
        Call un.RemoveTreeKeepingLinks
        Push "$INSTDIR\bkup"
        Call un.RemoveTreeKeepingLinks
        Push "$INSTDIR\data"
        Call un.RemoveTreeKeepingLinks
        Push "$INSTDIR\Prvc"
        Call un.RemoveTreeKeepingLinks
        ${If} ${Errors}
            StrCpy $3 1
        ${EndIf}
    ${Else}
        ; Empty folders the installer made go; folders holding the user's data stay.
        RMDir "$INSTDIR\undo"
        RMDir "$INSTDIR\bkup"
        RMDir "$INSTDIR\data"
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The program's own state in the registry (the time of its last run).
    DeleteRegKey HKLM "Software\${PUBLISHER}\${PRODUCT}"
    DeleteRegKey /ifempty HKLM "Software\${PUBLISHER}"
    ${If} $3 = 1
        SetErrorLevel 2
        MessageBox MB_OK|MB_ICONEXCLAMATION "Some of Norvane's files could not be removed. They are still in $INSTDIR." /SD IDOK
    ${EndIf}
SectionEnd
