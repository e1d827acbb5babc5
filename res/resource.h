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

// Tool pages: the tab control of each page (System Tweaks: the frame of its first sub-page)
#define IDC_UNINSTALL_TABS 10012
#define IDC_UNINSTALL_CHANGE_TABS 10044
#define IDC_JUNK_TABS 10083
#define IDC_REG_TABS 10157
#define IDC_STARTUP_TABS 10236
#define IDC_TWEAKS_FIRST_VIEW 10746
#define IDC_NET_TABS 10511
#define IDC_PRIVACY_TABS 10564
#define IDC_DUP_TABS 10714
#define IDC_TWEAKS_CATEGORIES_FIRST 10280
#define IDC_TWEAKS_CATEGORIES_LAST 10287
#define IDC_TWEAKS_BUTTONS_FIRST 20094
#define IDC_TWEAKS_BUTTONS_LAST 20097
#define IDC_TWEAKS_PICTURE1 20117
#define IDC_TWEAKS_PICTURE2 20118
