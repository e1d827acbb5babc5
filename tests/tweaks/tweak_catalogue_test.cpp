// Every switch view of the catalogue, with the machine, user, users and classes roots of the test process
// turned onto scratch keys: what a fresh system shows, that ticking every box and applying makes every box
// read back ticked, and that unticking them all reads back unticked; and every switch has its text.
#include "app/paths.h"
#include "app/settings.h"
#include "support/predef_key_scope.h"
#include "platform/registry.h"
#include "support/test_support.h"
#include "tweaks/tweak_catalogue.h"
#include <gtest/gtest.h>
#include <set>

using namespace nv;

namespace {

TEST(TweakCatalogue, EverySwitchReadsBackWhatApplyWrote) {
    const std::wstring program = nvtest::MakeProgramFolder(L"tweak_catalogue");
    InitPaths(program);
    nvtest::PredefKeyScope machine(HKEY_LOCAL_MACHINE, L"CatalogueM");
    nvtest::PredefKeyScope classes(HKEY_CLASSES_ROOT, L"CatalogueC");
    nvtest::PredefKeyScope users(HKEY_USERS, L"CatalogueU");
    nvtest::PredefKeyScope user(HKEY_CURRENT_USER, L"CatalogueH");
    ASSERT_TRUE(machine.overridden() && classes.overridden() && users.overridden() && user.overridden());
    // Wine's classes root is not reliably reached by an override (reads may still find the prefix's own
    // classes): the switches of that root are left alone here, never written into the prefix.
    const auto touchesClasses = [](const TweakBinding &binding) {
        return binding.root == HKEY_CLASSES_ROOT || binding.root2 == HKEY_CLASSES_ROOT;
    };
    // Shown ticked while their value or key is missing.
    const std::set<int> tickedWhenMissing{53, 65};
    std::set<int> labels;
    for (int v = 0; v < static_cast<int>(TweakView::Count); ++v) {
        const TweakView view = static_cast<TweakView>(v);
        if (view == TweakView::BootOptions) continue; // a file of its own (the engine's INI test)
        const std::span<const TweakBinding> switches = ViewSwitches(view);
        TweakViewState state = ReadTweakView(switches);
        std::vector<bool> fresh, flipped;
        for (size_t row = 0; row < switches.size(); ++row) {
            const TweakBinding &binding = switches[row];
            SCOPED_TRACE(binding.label);
            EXPECT_FALSE(LanguageText(L"TWEAK", binding.label).empty()) << "every switch has its text";
            labels.insert(binding.label);
            if (touchesClasses(binding)) {
                fresh.push_back(state.stored[row]);
                flipped.push_back(state.stored[row]);
                continue;
            }
            fresh.push_back(tickedWhenMissing.count(binding.label) != 0);
            flipped.push_back(!fresh.back());
        }
        EXPECT_EQ(state.stored, fresh) << "view " << v << " on a fresh system";
        TweakApplyOptions options;
        options.withUndo = false;
        TweakApplyReport report = ApplyTweakView(state, flipped, options);
        EXPECT_TRUE(report.failed.empty()) << "view " << v;
        EXPECT_EQ(ReadTweaks(switches), flipped) << "view " << v << " after ticking every box";
        report = ApplyTweakView(state, fresh, options);
        EXPECT_TRUE(report.failed.empty()) << "view " << v;
        EXPECT_EQ(ReadTweaks(switches), fresh) << "view " << v << " after unticking them again";
    }
    EXPECT_GE(labels.size(), 110u) << "well over a hundred switches";
    nvtest::RemoveTree(program);
}

} // namespace
