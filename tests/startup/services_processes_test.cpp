// The service manager and the process list for real: a test service installed from a path with blanks,
// started, stopped, its start type changed and deleted; 300 services listed complete; services whose
// program path is empty, very long or quoted; the process snapshot, the identity check before acting on a
// listed process, the processes never to be ended, and the rows with service hosts measured but not listed.
#include "app/helpers.h"
#include "platform/processes.h"
#include "platform/services.h"
#include "startup/process_list.h"
#include "startup/service_control.h"
#include "support/service_fixture.h"
#include "support/test_support.h"
#include "support/child_process.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cwchar>
#include <functional>

using namespace nv;
using namespace nv::startup;

namespace {

// Builds the path of test_service.exe inside the test binary folder. The first test copies that
// program, and the other service tests use it as the command of the services they create.
std::wstring TestServiceProgram() {
    return nvtest::TestBinFolder() + L"\\test_service.exe";
}

using nvtest::CreateTestService;
using nvtest::RemoveService;

// Each call returns a new service manager handle, so no helper shares a handle with another or
// with the code under test.
UniqueService Manager() {
    return nvtest::ServiceManager();
}

// Opens the service only to query its configuration. A service that cannot be opened, for example
// one already deleted, gives nullopt, and callers read that as start type 0.
std::optional<ServiceConfig> ConfigOf(const std::wstring &name) {
    UniqueService manager = Manager();
    UniqueService service{OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_CONFIG)};
    if (!service) return std::nullopt;
    return QueryServiceConfiguration(service.get());
}

// Gives 0 when the service cannot be opened or its status cannot be read. No SERVICE_* state is 0
// (SERVICE_STOPPED is 1), so the step table uses 0 to mean the service is gone.
DWORD StateOf(const std::wstring &name) {
    UniqueService manager = Manager();
    UniqueService service{OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS)};
    if (!service) return 0;
    const auto status = QueryServiceState(service.get());
    return status ? status->dwCurrentState : 0;
}

// Returns the first row whose name matches exactly, case included, or nullptr when no row matches.
const ServiceRow *Find(const std::vector<ServiceRow> &rows, const std::wstring &name) {
    for (const ServiceRow &row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

// A helper process of the child program, ended when the test ends.
using nvtest::ChildProcess;

// Takes a fresh snapshot on each call and returns a copy of the entry with this id, so later
// changes to the process are not reflected in it.
std::optional<ProcessInfo> Listed(DWORD id) {
    for (ProcessInfo &info : TakeProcessSnapshot(true))
        if (info.id == id) return info;
    return std::nullopt;
}

} // namespace

// The whole life of a service installed from a folder with blanks in its name, through the operations of
// the tab, each with the text it tells; and the same operations once the service is gone.
TEST(ServiceControl, InstallStartStopStartTypeAndDeleteTellWhatHappened) {
    // The blank in the folder name makes the installer quote the program path, which the check on
    // the binary path depends on.
    const std::wstring folder = nvtest::ScratchFolder(L"svc dir");
    const std::wstring program = folder + L"\\nvagent.exe";
    // The copy is named nvagent.exe, and the checks below expect both the service name and the
    // display name to be that file name.
    ASSERT_TRUE(CopyFileW(TestServiceProgram().c_str(), program.c_str(), FALSE));
    const std::wstring name = L"nvagent.exe";
    // Removes any service left by an earlier run, since a leftover would make the first install
    // report the name as taken.
    RemoveService(name);

    // ASSERT rather than EXPECT, because every later step needs the service to exist.
    ASSERT_EQ(InstallServiceProgram(program).textKey, 132);
    const auto config = ConfigOf(name);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->binaryPath, L"\"" + program + L"\"") << "the path with a blank is quoted";
    EXPECT_EQ(config->startType, static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(config->displayName, name);
    // A second install of the same program reports a different text key and leaves the first
    // service in place.
    EXPECT_EQ(InstallServiceProgram(program).textKey, 131) << "the name is taken";

    // Each step runs its operation, then checks the text key, the state and the start type. A
    // state or start type of 0 means the service no longer opens.
    const struct {
        const char *label;
        std::function<ServiceOutcome()> operation;
        int textKey;
        DWORD stateAfter;
        DWORD startTypeAfter;
    } steps[] = {
        {"start", [&] { return StartServiceNamed(name); }, 138, SERVICE_RUNNING, SERVICE_DEMAND_START},
        {"start a running service", [&] { return StartServiceNamed(name); }, 135, SERVICE_RUNNING,
         SERVICE_DEMAND_START},
        {"stop", [&] { return StopServiceNamed(name); }, 143, SERVICE_STOPPED, SERVICE_DEMAND_START},
        {"stop a stopped service", [&] { return StopServiceNamed(name); }, 141, SERVICE_STOPPED, SERVICE_DEMAND_START},
        {"automatic", [&] { return SetServiceStartType(name, SERVICE_AUTO_START); }, 0, SERVICE_STOPPED,
         SERVICE_AUTO_START},
        {"disabled", [&] { return SetServiceStartType(name, SERVICE_DISABLED); }, 0, SERVICE_STOPPED, SERVICE_DISABLED},
        {"a start type the service manager refuses: told, and the list read again",
         [&] {
             // Boot start belongs to drivers, so the service manager refuses it for this service.
             // The outcome must still report changed so the list is read again, and the start type
             // stays disabled from the previous step.
             const ServiceOutcome outcome = SetServiceStartType(name, SERVICE_BOOT_START);
             EXPECT_TRUE(outcome.changed);
             return outcome;
         },
         197, SERVICE_STOPPED, SERVICE_DISABLED},
        {"start a disabled service: manual first", [&] { return StartServiceNamed(name); }, 138, SERVICE_RUNNING,
         SERVICE_DEMAND_START},
        {"delete a running service that stops", [&] { return DeleteServiceNamed(name); }, 128, 0, 0},
        {"start a deleted service", [&] { return StartServiceNamed(name); }, 133, 0, 0},
        {"stop a deleted service", [&] { return StopServiceNamed(name); }, 133, 0, 0},
        {"delete a deleted service", [&] { return DeleteServiceNamed(name); }, 133, 0, 0},
        {"start type of a deleted service", [&] { return SetServiceStartType(name, SERVICE_AUTO_START); }, 133, 0, 0},
    };
    // The steps run in table order, and each one relies on what the previous one left. For
    // example, "stop a stopped service" needs the stop before it, and "manual first" needs the
    // service disabled.
    for (const auto &step : steps) {
        const ServiceOutcome outcome = step.operation();
        EXPECT_EQ(outcome.textKey, step.textKey) << step.label;
        EXPECT_EQ(StateOf(name), step.stateAfter) << step.label;
        const auto after = ConfigOf(name);
        // A missing configuration counts as start type 0, matching the deleted-service rows.
        EXPECT_EQ(after ? after->startType : 0, step.startTypeAfter) << step.label;
    }
    // Runs even after failed EXPECTs, so a service that a failing delete step left behind is still
    // removed.
    RemoveService(name);
}

// A service that goes on running when asked to stop is not deleted; one that cannot start says so.
TEST(ServiceControl, ServicesThatDoNotObeyAreLeftAsTheyAre) {
    const std::wstring stubborn = L"NvTestStubborn", broken = L"NvTestBroken";
    // With the ignore-stop argument the service keeps running when asked to stop, which is the
    // case the delete and stop checks need.
    ASSERT_TRUE(CreateTestService(stubborn, L"\"" + TestServiceProgram() + L"\" ignore-stop"));
    // The program path points to a folder that does not exist, so starting this service must fail.
    ASSERT_TRUE(CreateTestService(broken, L"\"D:\\no such folder\\missing.exe\""));
    EXPECT_EQ(StartServiceNamed(stubborn).textKey, 138);
    // Deleting a service that will not stop is refused, and the service stays installed and
    // running.
    EXPECT_EQ(DeleteServiceNamed(stubborn).textKey, 129);
    EXPECT_EQ(StateOf(stubborn), static_cast<DWORD>(SERVICE_RUNNING)) << "still running";
    EXPECT_TRUE(ConfigOf(stubborn)) << "still installed";
    const ServiceOutcome stop = StopServiceNamed(stubborn);
    // Either of two text keys is accepted for the failed stop; success must be false in both
    // cases.
    EXPECT_TRUE(stop.textKey == 142 || stop.textKey == 144) << stop.textKey;
    EXPECT_FALSE(stop.success);
    EXPECT_EQ(StateOf(stubborn), static_cast<DWORD>(SERVICE_RUNNING));
    const ServiceOutcome start = StartServiceNamed(broken);
    // Either of two text keys is accepted for the failed start.
    EXPECT_TRUE(start.textKey == 137 || start.textKey == 139) << start.textKey;
    EXPECT_FALSE(start.success);
    // The stubborn service ends when its process does.
    UniqueService manager = Manager();
    UniqueService service{OpenServiceW(manager.get(), stubborn.c_str(), SERVICE_ALL_ACCESS)};
    const auto status = QueryServiceState(service.get());
    ASSERT_TRUE(status);
    // Ends the stubborn service's process directly. If the process cannot be opened, this is
    // skipped; otherwise the wait of up to 5 seconds lets it exit before the services are removed.
    UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, status->dwProcessId));
    if (process) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
    }
    RemoveService(stubborn);
    RemoveService(broken);
}

// 300 services are all listed, with their configuration, under the kinds that include them and under no
// other; the sized enumeration finds what one call with a fixed 30,720-byte buffer cannot.
TEST(ServiceList, ListsEveryServiceOfTheChosenKind) {
    constexpr int kCount = 300;
    std::vector<std::wstring> names;
    // Every service gets the same command, which each listed row must give back unchanged.
    const std::wstring command = L"\"" + TestServiceProgram() + L"\" --never-started";
    for (int i = 0; i < kCount; ++i) {
        wchar_t name[40];
        // Zero-padded to three digits, so i = 7 gives NvTestMany007 and the 300 names stay
        // distinct and sort in creation order.
        swprintf(name, 40, L"NvTestMany%03d", i);
        names.push_back(name);
        ASSERT_TRUE(CreateTestService(name, command)) << i;
    }
    const struct {
        int filter;
        bool listed;
    } kinds[] = {{0, true}, {3, true}, {4, false}, {1, false}, {2, false}, {99, true}};
    for (const auto &kind : kinds) {
        const std::vector<ServiceRow> rows = ReadServiceRows(kind.filter);
        int found = 0;
        for (const std::wstring &name : names)
            if (const ServiceRow *row = Find(rows, name)) {
                ++found;
                EXPECT_EQ(row->binaryPath, command) << kind.filter;
                EXPECT_EQ(row->startType, static_cast<DWORD>(SERVICE_DEMAND_START));
                EXPECT_EQ(row->state, static_cast<DWORD>(SERVICE_STOPPED));
                EXPECT_EQ(row->processId, 0u);
            }
        // All 300 or none: a partial count fails for every filter.
        EXPECT_EQ(found, kind.listed ? kCount : 0) << "filter " << kind.filter;
    }
    // One call with the fixed buffer: the services that did not fit (or all of them) are missing.
    UniqueService manager = Manager();
    // A single buffer of 30,720 bytes, too small for 300 services plus those of the system.
    std::vector<BYTE> fixed(30720);
    DWORD needed = 0, returned = 0, resume = 0;
    // The return value is ignored; only the count of entries that fit is used.
    EnumServicesStatusExW(manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, fixed.data(),
                          static_cast<DWORD>(fixed.size()), &needed, &returned, &resume, nullptr);
    // EnumerateServices must list more entries than the single fixed-buffer call returned.
    EXPECT_LT(returned, EnumerateServices(manager.get(), SERVICE_WIN32).size());
    for (const std::wstring &name : names)
        RemoveService(name);
}

// Program paths that are empty, 2,000 characters long or hold quotes are listed as they are and give a
// search term; starting such a service fails with a message.
TEST(ServiceList, OddProgramPathsAreListedAndFailClearly) {
    const struct {
        const wchar_t *name;
        std::wstring command;
    } services[] = {
        {L"NvTestLongPath", L"D:\\" + std::wstring(1990, L'x') + L".exe"},
        {L"NvTestQuotes", L"\"D:\\a \"b\" c.exe\" \"arg"},
        {L"NvTestEmpty", L""},
    };
    std::vector<const wchar_t *> created;
    for (const auto &service : services)
        if (CreateTestService(service.name, service.command)) created.push_back(service.name);
    // The long path and the quoted path must both be created; the empty one may be refused.
    ASSERT_GE(created.size(), 2u) << "the long and the quoted path are accepted";
    const std::vector<ServiceRow> rows = ReadServiceRows(0);
    for (const auto &service : services) {
        // Skips services the service manager refused to create.
        if (std::find(created.begin(), created.end(), service.name) == created.end()) continue;
        const ServiceRow *row = Find(rows, service.name);
        ASSERT_TRUE(row) << service.name;
        EXPECT_EQ(row->binaryPath, service.command);
        // The search term built from a row must contain the service name.
        EXPECT_NE(ServiceSearchTerm(*row).find(service.name), std::wstring::npos);
        const ServiceOutcome start = StartServiceNamed(service.name);
        EXPECT_FALSE(start.success) << service.name;
        EXPECT_NE(start.textKey, 0) << service.name;
        // Each service is removed inside the loop, once its row and its failed start have been
        // checked.
        RemoveService(service.name);
    }
}

// A text key of 0 means the value has no text.
TEST(ServiceList, TextsOfStatesStartTypesAndFilters) {
    const struct {
        DWORD value;
        int stateKey, startTypeKey;
    } values[] = {{0, 0, 114}, {1, 106, 117}, {2, 107, 113}, {3, 108, 115}, {4, 109, 116},
                  {5, 110, 0}, {6, 111, 0},   {7, 112, 0},   {8, 0, 0}};
    for (const auto &v : values) {
        EXPECT_EQ(ServiceStateTextKey(v.value), v.stateKey) << v.value;
        EXPECT_EQ(ServiceStartTypeTextKey(v.value), v.startTypeKey) << v.value;
    }
    const struct {
        int filter;
        DWORD type;
        int title;
    } filters[] = {{0, SERVICE_WIN32, 101},
                   {1, SERVICE_DRIVER, 102},
                   {2, SERVICE_KERNEL_DRIVER, 103},
                   {3, SERVICE_WIN32_OWN_PROCESS, 104},
                   {4, SERVICE_WIN32_SHARE_PROCESS, 105},
                   {-1, SERVICE_WIN32, 101},
                   {5, SERVICE_WIN32, 101}};
    for (const auto &f : filters) {
        EXPECT_EQ(ServiceTypeOfFilter(f.filter), f.type) << f.filter;
        EXPECT_EQ(ServiceGroupTitleKey(f.filter), f.title) << f.filter;
    }
    // The four pairs fit a wait of a tenth of the hint, held between 1,000 and 10,000 ms. For
    // example, 30000 gives 3000 and 200000 gives 10000.
    const struct { DWORD hint, wait; } waits[] = {{0, 1000}, {5000, 1000}, {30000, 3000}, {200000, 10000}};
    for (const auto &w : waits)
        EXPECT_EQ(PendingWaitMs(w.hint), w.wait) << w.hint;
}

// ---- processes ----

TEST(Processes, SnapshotGivesPathStartTimeSessionAndParent) {
    const std::wstring program = nvtest::TestBinFolder() + L"\\child_program.exe";
    // The child runs in print-hang mode, so it is still alive when the snapshot is taken.
    ChildProcess child(L"print-hang", program);
    ASSERT_TRUE(child.pi.hProcess);
    const auto info = Listed(child.pi.dwProcessId);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->exeName, L"child_program.exe");
    // The path is compared as ordinal text with case ignored, so a difference only in letter case
    // still matches.
    EXPECT_EQ(CompareStringOrdinal(info->imagePath.c_str(), -1, program.c_str(), -1, TRUE), CSTR_EQUAL)
        << info->imagePath;
    // The child was started by this test, so its parent id must be this process.
    EXPECT_EQ(info->parentId, GetCurrentProcessId());
    EXPECT_NE(info->creationTime, 0u);
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    EXPECT_EQ(info->sessionId, session);
}

// A listed process is acted on only while its id names the same program started at the same time.
TEST(Processes, ListedProcessIsCheckedBeforeItIsOpened) {
    ChildProcess child;
    const auto listed = Listed(child.pi.dwProcessId);
    ASSERT_TRUE(listed);
    // Each copy differs from the listed entry in one way, and each row of the table below checks
    // one of them.
    ProcessInfo otherTime = *listed, otherPath = *listed, noDetails = *listed, otherName = *listed;
    otherTime.creationTime += 10000000;
    otherPath.imagePath = L"C:\\windows\\notepad.exe";
    noDetails.imagePath.clear();
    noDetails.creationTime = 0;
    // Starts from noDetails, so only the executable name differs and the name alone decides the
    // result.
    otherName = noDetails;
    otherName.exeName = L"notepad.exe";
    const struct {
        const char *label;
        // A reference is enough here: the referenced locals outlive the table.
        const ProcessInfo &info;
        ProcessCheck check;
    } rows[] = {
        {"the same process", *listed, ProcessCheck::Same},
        {"its id reused by a later start", otherTime, ProcessCheck::Different},
        {"its id reused by another program", otherPath, ProcessCheck::Different},
        {"listed without details: the name decides", noDetails, ProcessCheck::Same},
        {"listed without details, another name", otherName, ProcessCheck::Different},
    };
    for (const auto &row : rows) {
        // Starts as NoAccess so the check shows that OpenListedProcess wrote a result.
        ProcessCheck check = ProcessCheck::NoAccess;
        UniqueKernelHandle handle = OpenListedProcess(row.info, PROCESS_TERMINATE, check);
        EXPECT_EQ(check, row.check) << row.label;
        // A handle is returned exactly when the check is Same.
        EXPECT_EQ(static_cast<bool>(handle), row.check == ProcessCheck::Same) << row.label;
    }
    // Ends the child and waits, so its id no longer names a running process and the check reports
    // Gone.
    TerminateProcess(child.pi.hProcess, 3);
    WaitForSingleObject(child.pi.hProcess, 5000);
    ProcessCheck check = ProcessCheck::Same;
    EXPECT_FALSE(OpenListedProcess(*listed, PROCESS_TERMINATE, check));
    EXPECT_EQ(check, ProcessCheck::Gone);
}

// The service manager of the system and this program are protected; a program that borrows a system
// name from a folder of its own is not.
TEST(Processes, SystemProcessesAndThisProgramAreProtected) {
    const std::wstring folder = nvtest::ScratchFolder(L"borrowed name");
    // A copy of the child program under the system name services.exe, in a scratch folder.
    const std::wstring impostor = folder + L"\\services.exe";
    ASSERT_TRUE(CopyFileW((nvtest::TestBinFolder() + L"\\child_program.exe").c_str(), impostor.c_str(), FALSE));
    ChildProcess child(L"print-hang", impostor);
    ChildProcess plain;
    int systemServices = 0;
    for (const ProcessInfo &info : TakeProcessSnapshot(true)) {
        // The test's own children are checked first, so the impostor named services.exe is not
        // counted as the system service manager.
        const bool own = info.id == child.pi.dwProcessId || info.id == plain.pi.dwProcessId;
        if (own) {
            EXPECT_FALSE(IsProtectedProcess(info)) << info.imagePath;
        } else if (info.exeName == L"services.exe") {
            ++systemServices;
            EXPECT_TRUE(IsProtectedProcess(info)) << info.imagePath;
        } else if (info.id == GetCurrentProcessId()) {
            EXPECT_TRUE(IsProtectedProcess(info));
        }
    }
    // Exactly one services.exe from outside the test must be found.
    EXPECT_EQ(systemServices, 1) << "the prefix runs one service manager";
    // Only an id and a system name are set, and the path is empty, so protection must follow from
    // the name alone.
    ProcessInfo unreadable;
    unreadable.id = 123456;
    unreadable.exeName = L"csrss.exe";
    EXPECT_TRUE(IsProtectedProcess(unreadable)) << "a system name whose path cannot be read";
}

// Service hosts are measured but never listed; each program's file gives size, description and company.
TEST(Processes, RowsLeaveServiceHostsOutButCountThem) {
    const std::wstring program = nvtest::TestBinFolder() + L"\\child_program.exe";
    ChildProcess first(L"print-hang", program), second(L"print-hang", program);
    // Read while both children are running, so both must appear among the rows.
    const ProcessListing listing = ReadProcessRows(false);
    ULONGLONG listedSize = 0, hostSize = 0;
    int children = 0, hosts = 0;
    for (const ProcessInfo &info : TakeProcessSnapshot(true))
        if (IsServiceHost(info.exeName)) {
            ++hosts;
            WIN32_FILE_ATTRIBUTE_DATA data{};
            // Adds only nFileSizeLow, the low 32 bits of each host file's size.
            if (GetFileAttributesExW(info.imagePath.c_str(), GetFileExInfoStandard, &data))
                hostSize += data.nFileSizeLow;
        }
    // Without any service host the total-size check below would prove nothing.
    ASSERT_GT(hosts, 0) << "every prefix runs svchost.exe";
    for (const ProcessRow &row : listing.rows) {
        EXPECT_FALSE(IsServiceHost(row.process.exeName));
        listedSize += row.size;
        // Only the two children are checked in detail; every row still adds to listedSize.
        if (row.process.id != first.pi.dwProcessId && row.process.id != second.pi.dwProcessId) continue;
        ++children;
        EXPECT_TRUE(row.sizeKnown);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(program.c_str(), GetFileExInfoStandard, &data));
        // The row size must match the low 32 bits of the program file's size.
        EXPECT_EQ(row.size, data.nFileSizeLow);
        EXPECT_EQ(ProcessSizeText(row), FormatSize(data.nFileSizeLow));
        EXPECT_FALSE(row.description.empty());
        EXPECT_FALSE(row.company.empty());
    }
    EXPECT_EQ(children, 2);
    // The listing total counts the service hosts it leaves out, so it must equal the listed sizes
    // plus the host file sizes.
    EXPECT_EQ(listing.totalSize, listedSize + hostSize);
    ProcessRow unknown;
    // A default row has no known size and gives this text instead of a formatted size.
    EXPECT_EQ(ProcessSizeText(unknown), L"[ ACCESS DENIED ]");
}
