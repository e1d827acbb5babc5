// Reading the process rows: one snapshot with each program's path, and each program's file read once.
#include "startup/process_list.h"
#include "app/helpers.h"
#include "platform/file_info.h"
#include <unordered_map>

namespace nv::startup {

namespace {

struct ProgramFacts {
    ULONGLONG size = 0; // 0 when the file cannot be read
    VersionStrings version;
};

ProgramFacts ReadProgram(const std::wstring &path) {
    ProgramFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        // Joins the two 32-bit halves; for example, high 1 and low 0 give 4,294,967,296 bytes. On
        // failure the size stays 0.
        facts.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    // Version strings are read even when the attributes could not be read.
    facts.version = ReadVersionStrings(path);
    return facts;
}

std::wstring Key(const std::wstring &path) {
    std::wstring key = path;
    // Upper-casing lets paths that differ only in case share one ProgramFacts.
    CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

} // namespace

ProcessListing::~ProcessListing() {
    // Destroys the icons the rows still own; a row whose icon was taken has it set to null.
    for (ProcessRow &row : rows)
        if (row.icon) DestroyIcon(row.icon);
}

bool IsServiceHost(const std::wstring &exeName) {
    // An ordinal, case-insensitive match on the whole name: "SVCHOST.EXE" matches,
    // "svchost.exe.bak" does not.
    return CompareStringOrdinal(exeName.c_str(), static_cast<int>(exeName.size()), L"svchost.exe", -1, TRUE) ==
           CSTR_EQUAL;
}

ProcessListing ReadProcessRows(bool withIcons, const std::function<bool(size_t, size_t)> &progress) {
    ProcessListing listing;
    std::vector<ProcessInfo> processes = TakeProcessSnapshot(true);
    // This count, without service hosts, is the total passed to `progress`.
    size_t listed = 0;
    for (const ProcessInfo &process : processes)
        if (!IsServiceHost(process.exeName)) ++listed;
    // Many processes run the same program: its file is read once.
    std::unordered_map<std::wstring, ProgramFacts> programs;
    for (ProcessInfo &process : processes) {
        ProcessRow row;
        bool firstOfProgram = false;
        if (!process.imagePath.empty()) {
            auto known = programs.find(Key(process.imagePath));
            if (known == programs.end()) {
                known = programs.emplace(Key(process.imagePath), ReadProgram(process.imagePath)).first;
                firstOfProgram = true;
            }
            // sizeKnown is set even when the file could not be read, which shows as size 0 rather
            // than "[ ACCESS DENIED ]".
            row.sizeKnown = true;
            row.size = known->second.size;
            row.description = known->second.version.description;
            row.company = known->second.version.company;
        }
        // Added before the service-host skip, and once per process, so three instances of a 2 MB
        // program add 6 MB.
        listing.totalSize += row.size;
        if (IsServiceHost(process.exeName)) continue;
        // Only the first process of each program gets an icon.
        if (withIcons && firstOfProgram) row.icon = LoadSmallFileIcon(process.imagePath);
        // Another session's process is marked with the account it runs as, for the list and the question.
        if (InOtherSession(process)) {
            row.otherSession = true;
            row.user = ProcessUserName(process.id);
        }
        row.process = std::move(process);
        listing.rows.push_back(std::move(row));
        // Returning false stops the reading. The rows read so far are returned, and totalSize
        // covers only the processes visited.
        if (progress && !progress(listing.rows.size(), listed)) break;
    }
    return listing;
}

std::wstring ProcessSizeText(const ProcessRow &row) {
    return row.sizeKnown ? std::wstring(FormatSize(row.size)) : std::wstring(L"[ ACCESS DENIED ]");
}

} // namespace nv::startup
