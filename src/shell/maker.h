// The maker's addresses used by the help menu and the home page.
#pragma once

namespace nv {

constexpr wchar_t kMakerHomePage[] = L"https://www.quillmark-software.example/norvane/";
constexpr wchar_t kMakerQuestionsPage[] = L"https://www.quillmark-software.example/norvane/questions/";
// The update description (always fetched over https) and the page a newer version is downloaded from.
constexpr wchar_t kMakerUpdateAddress[] = L"https://www.quillmark-software.example/norvane/Updates.ini";
constexpr wchar_t kMakerDownloadPage[] = L"https://www.quillmark-software.example/norvane/download/";
constexpr wchar_t kMakerSupportMail[] = L"mailto:support@quillmark-software.example?subject=Report%20about%20Norvane";

} // namespace nv
