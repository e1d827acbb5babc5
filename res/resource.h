// Resource numbers and control ids. They are fixed by the program's design: other parts of the program,
// the settings file and the help file rely on them.
#pragma once

// Strings
#define IDS_TITLE 103
#define IDS_CLASSNAME 109
#define IDS_VERSION_BANNER 112

// Icons, bitmaps, accelerators
#define IDI_NORVANE 107
#define IDI_NORVANE_SMALL 108
#define IDA_MAIN 109
#define IDB_SPLASH 20119

// Main window
#define IDC_STATUSBAR 10000

// Commands reached through the keyboard shortcuts
#define IDM_NOTEPAD 30000
#define IDM_OPENINNOTEPAD 30001
#define IDM_HOME 30008
#define IDM_PAGE1 30009
#define IDM_PAGE7 30015
#define IDM_HELP 30016
#define IDM_MSINFO 30017
#define IDM_MSCONFIG 30018
#define IDM_CLEANMGR 30019
#define IDM_DEFRAG 30020
#define IDM_DEFENDER 30021
#define IDM_COMPMGMT 30022
#define IDM_RESTORE 30023
#define IDM_REGEDIT 30024
#define IDM_SERVICES 30025
#define IDM_GPEDIT 30026
#define IDM_EXIT 30040
#define IDM_ABOUT 30050
#define IDM_ACTIONCENTER 30053

// Small dialogs: password lock, set password, transparency, About, find in list
#define IDD_ABOUT 103
#define IDC_TRANSPARENCY_TRACKBAR 10002
#define IDC_TRANSPARENCY_PROGRESS 10003
#define IDC_PASSWORD_KEEPLOCK 10004
#define IDC_PASSWORD_PROMPT 10005
#define IDC_PASSWORD_ENTRY 10006
#define IDC_NEWPASSWORD_LABEL 10007
#define IDC_NEWPASSWORD_AGAIN_LABEL 10008
#define IDC_NEWPASSWORD 10009
#define IDC_NEWPASSWORD_AGAIN 10010
#define IDC_ABOUT_VERSION 10152
#define IDC_ABOUT_DESCRIPTION 10153
#define IDC_ABOUT_COPYRIGHT 10154
#define IDC_ABOUT_USER 10155
#define IDC_ABOUT_MEMORY 10156
#define IDC_SEARCH_TEXT 10006
#define IDC_SEARCH_GROUP 10235
#define IDC_ABOUT_CREDITS 10648
#define IDI_PASSWORD_PICTURE 20019
#define IDI_CREDITS 20268
#define IDB_ABOUT_BANNER 20286
#define IDM_TRANSPARENCY 30036
#define IDM_PROTECT 30039
