// The update check: the maker's update description downloaded beside the program, its version compared
// with the program's own, the announcement with its download button, and the home page's update button
// blinking while a newer version is known.
#pragma once
#include <string>

namespace nv {

enum class UpdateVerdict {
    Failed,   // no description, an error page, a file too large or not text, or no usable version
    UpToDate, // the version announced is not newer than the program's
    Newer,
};

struct UpdateDescription {
    UpdateVerdict verdict = UpdateVerdict::Failed;
    std::wstring downloadUrl; // an https address; the maker's download page when the file names none
    std::wstring notes;       // WhatIsNew with each "~" and the character after it made a line break
};

// Reads a downloaded description (section NORVANE: AppVersion, DownloadUrl, WhatIsNew).
UpdateDescription ReadUpdateDescription(const std::wstring &file);
// Whether an announced version is newer than the program's: "26.1.1" component by component, or the number
// the description has always carried ("25111", the three numbers written one after the other) as a number.
// `valid` is false when the text is no version.
bool AnnouncesNewerVersion(const std::wstring &appVersion, bool &valid);
std::wstring UpdateNotesText(const std::wstring &whatIsNew);

// Commands 10670 and 10701: the check runs on a worker; the button is disabled meanwhile.
void UpdateCheck();
// At start-up: the button blinks when the description kept from the last check announces a newer version.
void StartUpdateBlinkerIfNewer();
// True while the blinker runs, and while a check has not told its outcome yet.
bool UpdateBlinking();
bool UpdateCheckRunning();

} // namespace nv
