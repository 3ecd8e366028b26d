// From a hearing test on the account to a preset that uses it.
#include "hearing_test_sync/SyncTestsFixture.h"

#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "presets/PresetFormatConverter.h"
#include "standin/DemoData.h"
#include "support/GeneratorHarness.h"

#include <gtest/gtest.h>

namespace
{
// Collects each hearing profile's "profile_path" from AppState while holding the state's own lock.
juce::StringArray profileIdsInState()
{
    auto& state = AppState::getInstance();
    const juce::ScopedLock lock(state.getLock());
    juce::StringArray ids;
    for (const auto& profile : state.getHearingProfilesTree())
        ids.add(profile.getProperty("profile_path").toString());
    return ids;
}

// Walks the whole path: fetch the list, send results, read one written file back as a profile,
// open the generator and randomize a preset, which then stores that profile's id in
// ht_profile_loc(0).
TEST(SyncTestsEndToEnd, ADownloadedTestBecomesAProfileThatARandomizedPresetNames)
{
    const testsupport::ScopedProfileStateReset profileReset;
    syncstest::SyncTestsFixture fixture(standin::demoHearingTests());
    auto& window = fixture.window();
    testsupport::copyStandinProfiles(fixture.harness.roots.shared());

    ASSERT_TRUE(fixture.fetchList());
    ASSERT_EQ(fixture.status(), "Found 3 hearing tests.");
    ASSERT_TRUE(fixture.sendResults());
    ASSERT_EQ(fixture.status(), "3 tests synced successfully to CSV.");

    // Each file holds the 37 standard frequencies in ascending order, as the profile reader pairs them
    // with the reference curve by row.
    const auto chosen = fixture.accountFolder().getChildFile("Demo Moderate Loss.csv");
    const auto profile = HearingProfileUtilities::readProfile(chosen);
    ASSERT_EQ(profile.freqReducedClean.size(), 37);
    for (int i = 0; i < 37; ++i)
        EXPECT_FLOAT_EQ(profile.freqReducedClean[i], (float) standin::standardBandFrequencies()[(size_t) i]);
    // Checks the written levels are read back as values rather than zeros: a moderate loss gives a
    // median above 5.
    EXPECT_GT(profile.medianLossCriticalRange, 5.0f) << "a moderate loss reads as a loss";

    // The newest user profile drives the generator: make the chosen test the newest one.
    for (const auto& file : fixture.accountFolder().findChildFiles(juce::File::findFiles, false, "*.csv"))
        file.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::hours(2));
    chosen.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::minutes(1));

    window.hasShownPresetGeneratorAlert = true;
    window.presetGeneratorButton.triggerClick();
    testsupport::pumpMessages(50);
    ASSERT_EQ(window.currentView, MainComponent::PresetGenerator);

    // Profile ids carry the separators of the file system's paths (backslashes on Windows).
    const auto accountFolderId =
        "Server" + juce::File::getSeparatorString() + "account" + juce::File::getSeparatorString();
    const auto ids = profileIdsInState();
    for (const auto* name : {"Demo Mild High-Frequency Loss", "Demo Moderate Loss", "Demo Near Normal"})
        EXPECT_TRUE(ids.contains(accountFolderId + name)) << name << " in " << ids.joinIntoString(", ");

    // Cleared so the preset name read below can only come from this randomize.
    AppState::getInstance().setSelectedPresetText({});
    window.randomizeButton.triggerClick();
    ASSERT_TRUE(testsupport::pumpUntil(
        [] { return AppState::getInstance().getStatusText().startsWith("Preset saved successfully as "); },
        30000))
        << AppState::getInstance().getStatusText();

    // The saved preset's name is the text after "Current preset: ", and its file is looked for
    // under that name with ".yaml" in the AUTO user folder.
    const auto presetName = AppState::getInstance().getSelectedPresetText().fromFirstOccurrenceOf(
        "Current preset: ", false, false);
    const auto presetFile = fixture.harness.roots.shared()
                                .getChildFile("preset/Kavo/full/User/AUTO")
                                .getChildFile(presetName + ".yaml");
    ASSERT_TRUE(presetFile.existsAsFile()) << presetFile.getFullPathName();
    const auto parameters = PresetFormatConverter::parsePresetContent(presetFile.loadFileAsString());
    // The stored location is the account-folder id without the ".csv" extension, for example
    // "Server/account/Demo Moderate Loss" with '/' as the separator.
    EXPECT_EQ(parameters.at("ht_profile_loc(0)"), accountFolderId + "Demo Moderate Loss");
}
} // namespace
