// The Get Started work without a window: what it returns and what it reports through its hooks.
#include "generation/GetStartedJob.h"

#include "app/AppState.h"
#include "presets/FactoryPresetCatalog.h"
#include "support/GeneratorHarness.h"
#include "support/HearingProfileFiles.h"
#include "support/LogCapture.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
// Collects everything the job passes to its hooks so a test can check it after run returns. The
// lambdas capture this, so the RecordedHooks object must outlive the call that uses its hooks.
struct RecordedHooks
{
    // Each report call adds one entry of the form "source: text". For example, source "Profile"
    // with text "Analyzing hearing profile..." becomes "Profile: Analyzing hearing profile...",
    // which is the form checked below.
    juce::StringArray reports, steps;
    std::vector<FilterResponse> responses;

    GetStartedJob::Hooks hooks()
    {
        GetStartedJob::Hooks h;
        h.report = [this](const juce::String& text, const juce::String& source)
        { reports.add(source + ": " + text); };
        h.statusStep = [this](const juce::String& text) { steps.add(text); };
        h.showResponse = [this](const FilterResponse& response) { responses.push_back(response); };
        return h;
    }
};

// Every test gets its own temporary roots and a ScopedProfileStateReset held for the whole test.
// appState is the process-wide AppState instance, so whatever one test puts into it is shared
// state.
class GetStartedJobTest : public ::testing::Test
{
protected:
    TempRoots roots;
    ScopedProfileStateReset profileReset;
    AppState& appState = AppState::getInstance();
};

// Each case builds a state that fails before anything is composed. Every case must end with no
// composed result, no shown response and no Pure_Theory.yaml under the shared root.
TEST_F(GetStartedJobTest, SetupFailuresComposeNothing)
{
    const juce::String listener = "User/Default/listener";
    struct Case
    {
        const char* name;
        std::function<void(const juce::File& shared)> prepare;
        GetStartedJob::Outcome outcome;
        juce::String error;
    };
    // The first case prepares nothing, so the outcome is noActiveProfile. The second writes the
    // listener profile, deletes its file at once and then registers a record for that path, so the
    // outcome is noProfileFile and the error text ends with the listener path.
    const Case cases[] = {
        {"no profile", [](const juce::File&) {}, GetStartedJob::Outcome::noActiveProfile,
         "Error: No active hearing profile found even after updating from mode."},
        {"profile file gone",
         [&](const juce::File& shared)
         {
             writeLibraryProfile(shared, listener, referenceRows(12.0, 10.0)).deleteFile();
             // The state still lists the profile; its file is gone by the time the job looks.
             HearingProfileData record;
             record.profilePath = listener;
             AppState::getInstance().addHearingProfile({}, record);
         },
         GetStartedJob::Outcome::noProfileFile, "Error: Profile file not found at path: " + listener},
    };

    for (const auto& c : cases)
    {
        // Resets before every case so the record added by one case is not seen by the next. The
        // roots are one fixture member used by both cases, so the check that no preset file exists
        // applies across the whole loop.
        ScopedProfileStateReset::reset();
        c.prepare(roots.shared());
        RecordedHooks recorded;
        const auto result = GetStartedJob::run(recorded.hooks());

        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.getSetupErrorText(), c.error) << c.name;
        EXPECT_FALSE(result.wasComposed()) << c.name;
        EXPECT_TRUE(recorded.responses.empty()) << c.name;
        EXPECT_FALSE(roots.shared().getChildFile("preset/Kavo/full/User/AUTO/Pure_Theory.yaml").exists())
            << c.name;
    }
}

// The successful path needs a fixed order before run: standin profiles and the listener profile on
// disk, factory presets loaded into the state, and only then the hearing-profile state
// initialised.
TEST_F(GetStartedJobTest, AProfileBecomesASavedPureTheoryPreset)
{
    copyStandinProfiles(roots.shared());
    writeLibraryProfile(roots.shared(), "User/Default/listener", referenceRows(12.0, 10.0));
    FactoryPresetCatalog::populateAppState(); // as the window does at start
    // Runs after the profile files are written; the job then reports the listener as the profile
    // it uses.
    appState.initHearingProfileState();

    RecordedHooks recorded;
    const auto result = GetStartedJob::run(recorded.hooks());

    // ASSERT rather than EXPECT, because the checks that follow read savedPath and profile as a
    // saved result.
    ASSERT_EQ(result.outcome, GetStartedJob::Outcome::saved);
    EXPECT_EQ(result.profile1, profileId("User/Default/listener"));
    EXPECT_TRUE(result.getSetupErrorText().isEmpty());
    EXPECT_GT(result.profile.driveValue, 0.0f);
    const juce::File saved(result.savedPath);
    EXPECT_EQ(saved, roots.shared().getChildFile("preset/Kavo/full/User/AUTO/Pure_Theory.yaml"));
    EXPECT_TRUE(saved.loadFileAsString().contains("data:"));

    // Only the first and last status steps are pinned down: the first names the chosen profile and
    // the last is the preset-building message. Any steps in between are not checked.
    EXPECT_EQ(recorded.steps[0], "Using active profile: " + profileId("User/Default/listener"));
    EXPECT_EQ(recorded.steps[recorded.steps.size() - 1],
              "Building Pure Theory preset with your hearing profile parameters...");
    EXPECT_TRUE(recorded.reports.contains("Profile: Analyzing hearing profile..."));

    // The synthetic curve: 38 points from 20 Hz to about 17011 Hz, left exactly 2 dB above right.
    ASSERT_EQ(recorded.responses.size(), 1u);
    const auto& response = recorded.responses[0];
    ASSERT_EQ(response.frequencies.size(), 38u);
    // The low end must be exactly 20 Hz, while the top is checked only to within 1 Hz, so anything
    // from 17010 to 17012 passes.
    EXPECT_FLOAT_EQ(response.frequencies.front(), 20.0f);
    EXPECT_NEAR(response.frequencies.back(), 17011.0f, 1.0f);
    for (size_t i = 0; i < response.frequencies.size(); ++i)
        EXPECT_FLOAT_EQ(response.leftMagnitudes[i] - response.rightMagnitudes[i], 2.0f) << i;
}

// A saved preset is read as a preset: comments skipped, quoted keys unquoted, nothing after "author:".
// Reading on past the data section would replace glob_corr_up with the author section's value.
TEST_F(GetStartedJobTest, ASavedPresetIsShownFromItsDataSectionOnly)
{
    copyStandinProfiles(roots.shared());
    writeLibraryProfile(roots.shared(), "User/Default/listener", referenceRows(12.0, 10.0));
    appState.initHearingProfileState();

    // A hand-written preset. Its commented line and its author section both carry glob_corr_up
    // 0.9, so only the 0.300000 line and the quoted cnv key are parameters, which gives the
    // expected count of 2.
    const auto file = writeTextFile(roots.temp(), "Pure_Theory.yaml",
                                    "general:\n  id: full\ndata:\n  # glob_corr_up: 0.9\n"
                                    "  glob_corr_up: 0.300000\n  'cnv_fx_tf0_p(0,invert,0)': 0.5\n"
                                    "author:\n  name: ''\n  glob_corr_up: 0.9\n");
    testsupport::LogCapture log;
    GetStartedJob::displaySavedPresetResponse(file);

    // displaySavedPresetResponse returns nothing, so its reading is checked through the captured
    // log.
    EXPECT_TRUE(log.contains("Parameters count: 2"));
    EXPECT_TRUE(log.contains("glob_corr_up: 0.300000"));
    EXPECT_TRUE(log.contains("Filter response calculated for Pure_Theory preset"));
}
} // namespace
