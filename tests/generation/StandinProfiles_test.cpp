#include "app/AppState.h"
#include "app/ProcessUtils.h"
#include "hearing/HearingProfileUtilities.h"
#include "support/GeneratorHarness.h"
#include "support/MessagePump.h"
#include "support/PosixOnly.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
juce::File factoryFolder(const juce::File& sharedFolder)
{
    return sharedFolder.getChildFile("lib/profile/Factory/Default");
}

// Runs the install script the run command calls, with the test's environment.
int runInstallScript()
{
    // The script is taken from the source tree. The quotes keep a path with spaces as a single
    // bash argument.
    const auto script = testsupport::getSourceFolder().getChildFile("scripts/install-standin-data.sh");
    // Blocks until bash exits and returns its exit code. Every caller requires 0.
    return ProcessUtils::runCommandSilentlyBlocking("bash \"" + script.getFullPathName() + "\"");
}

// Lists only the files directly in the folder, by name, sorted case-sensitively, so the result can
// be compared with a fixed list.
juce::StringArray fileNames(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
        names.add(file.getFileName());
    names.sort(false);
    return names;
}

// Kept in sorted order so it equals what fileNames returns for a complete install.
const juce::StringArray standinNames{"h_factory_07.csv", "h_factory_08.csv", "h_factory_09.csv",
                                     "h_factory_10.csv", "h_factory_11.csv", "h_factory_12.csv"};

TEST(StandinProfiles, InstallScriptFillsOnlyAnEmptyFactoryFolder)
{
    KAVO_SKIP_ON_WINDOWS("the install script is a shell script of the Linux run command");
    const testsupport::TempRoots roots;

    // On an empty folder, one run must install exactly these six files and nothing else.
    ASSERT_EQ(runInstallScript(), 0);
    EXPECT_EQ(fileNames(factoryFolder(roots.shared())), standinNames);

    // Profiles already there (the plug-in's own, or a user's choice) are never replaced or added to.
    for (const auto& file : factoryFolder(roots.shared()).findChildFiles(juce::File::findFiles, false))
        file.deleteFile();
    // Leaves a single profile with recognisable content, then runs the script again.
    const auto ownProfile = factoryFolder(roots.shared()).getChildFile("h_factory_10.csv");
    ASSERT_TRUE(ownProfile.replaceWithText("own"));

    ASSERT_EQ(runInstallScript(), 0);
    // The folder still holds only that file, and its text is unchanged.
    EXPECT_EQ(fileNames(factoryFolder(roots.shared())), juce::StringArray{"h_factory_10.csv"});
    EXPECT_EQ(ownProfile.loadFileAsString(), "own");
}

TEST(StandinProfiles, AreFullAudiogramsThatSpanTheFourCorrectionCategories)
{
    const testsupport::ScopedProfileStateReset reset;
    const testsupport::TempRoots roots;
    testsupport::copyStandinProfiles(roots.shared());

    std::set<int> categories;
    for (const auto& name : standinNames)
    {
        const auto file = factoryFolder(roots.shared()).getChildFile(name);
        const auto text = file.loadFileAsString();
        // Each file must begin with the shared CSV header followed by CR LF.
        EXPECT_TRUE(text.startsWith(testsupport::profileCsvHeader + "\r\n")) << name;
        // After every CR LF pair is removed, any remaining LF would be a bare Unix line end.
        EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << name << " uses CR LF line ends only";

        const auto profile = HearingProfileUtilities::readProfile(file);
        // Each profile must read back with 37 frequency points, from 125 Hz to 20000 Hz.
        ASSERT_EQ(profile.freqReducedClean.size(), 37) << name;
        EXPECT_EQ(profile.freqReducedClean.getFirst(), 125.0f);
        EXPECT_EQ(profile.freqReducedClean.getLast(), 20000.0f);
        categories.insert(
            HearingProfileUtilities::getLimiterCategoryForLoss(profile.medianLossCriticalRange));
    }
    EXPECT_EQ(categories, (std::set<int>{1, 2, 3, 4}));

    // With the catalog loaded, every profile gets a drive, and the selection finds its default profile.
    testsupport::addDriveLimiterPresets();
    auto& appState = AppState::getInstance();
    appState.initHearingProfileState();
    for (const auto& name : standinNames)
        EXPECT_GT(appState.getHearingProfileData("Factory/Default/" + name).driveValue, 0.0f) << name;
    // The default selection must land on h_factory_10 once the profile state is initialised.
    EXPECT_EQ(appState.getActiveHearingProfile2(), testsupport::profileId("Factory/Default/h_factory_10"));
}

TEST(StandinProfiles, AFreshMachineGeneratesAPresetWithoutAnAccount)
{
    const testsupport::ScopedProfileStateReset reset;
    testsupport::MainComponentHarness harness; // signed out, no saved token, no server
    // The Linux run command installs them with its script; on Windows the plug-in's installer does.
    if (testsupport::onWindows)
        testsupport::copyStandinProfiles(harness.roots.shared());
    else
        ASSERT_EQ(runInstallScript(), 0);

    auto& window = harness.component();
    // The run only proves the account-free path if nobody is signed in.
    ASSERT_FALSE(AppState::getInstance().isLoggedIn());
    window.presetGeneratorButton.triggerClick();
    // Lets the click's view change be processed before the view is checked.
    testsupport::pumpMessages(50);
    ASSERT_EQ(window.currentView, MainComponent::PresetGenerator);

    window.randomizeButton.triggerClick();
    const auto autoFolder = harness.roots.shared().getChildFile("preset/Kavo/full/User/AUTO");
    // Waits until the status text reports a save. On timeout, the current status is printed to
    // show how far generation got.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return AppState::getInstance().getStatusText().startsWith("Preset saved successfully as "); },
        30000))
        << AppState::getInstance().getStatusText();

    const auto written = autoFolder.findChildFiles(juce::File::findFiles, false, "AUTO_*.yaml");
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(
        written.getFirst().loadFileAsString().contains(testsupport::profileId("Factory/Default/h_factory_")));
}
} // namespace
