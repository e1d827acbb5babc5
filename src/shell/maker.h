// The maker's addresses used by the help menu and the home page.
#pragma once

namespace nv {

constexpr wchar_t kMakerHomePage[] = L"https://www.quillmark-software.example/norvane/";
constexpr wchar_t kMakerQuestionsPage[] = L"https://www.quillmark-software.example/norvane/questions/";
constexpr wchar_t kMakerSupportMail[] = L"mailto:support@quillmark-software.example?subject=Report%20about%20Norvane";

} // namespace nv
