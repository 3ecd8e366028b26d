#pragma once

#include "app/AppStateIds.h"
#include "app/PresetStoreIndex.h"
#include "app/ProfileListIndex.h"
#include "app/ProfileScanCache.h"
#include "hearing/FilterResponse.h"
#include "hearing/HearingProfileData.h"
#include "hearing/HearingProfileUtilities.h"
#include "presets/PresetParameters.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace testsupport
{
struct AppStateAccess;
}

// The process-wide application state: one tree with the preset store, the analysed hearing profiles,
// the chosen profiles, the reference curve and the UI texts, plus the latest filter response.
//
// Threads: every operation takes the state's recursive lock, so the tree and the latest response can
// be used from any thread; both are private and reached only through these operations. Code that walks
// the nodes an operation hands out (the preset store, the profile list) holds getLock() for the walk
// (or works on a copy). Listeners run on the thread that made the change, with the lock held: a listener that
// touches a component must post that work to the message thread, and nothing may wait for the message thread
// while holding the lock.
class AppState : public juce::ValueTree::Listener
{
public:
    static AppState& getInstance();
    ~AppState() override;

    juce::CriticalSection& getLock() const noexcept { return stateLock; }

    // Tree (state tree)
    void createInitialState();
    juce::ValueTree getPresetsTree();
    void logStateSummary();
    // Listeners of the whole tree (every node below the root); called with the lock held.
    void addStateListener(juce::ValueTree::Listener* listener);
    void removeStateListener(juce::ValueTree::Listener* listener);

    // UI texts and status reports
    void setLoggedIn(bool loggedIn);
    bool isLoggedIn() const;
    void setSelectedPresetText(const juce::String& text);
    juce::String getSelectedPresetText() const;
    void setStatusCallback(const juce::String& text);
    juce::String getStatusCallback() const;
    void setPresetGenerationStatus(const juce::String& text);
    juce::String getPresetGenerationStatus() const;
    void setPresetAIChatOutput(const juce::String& text);
    juce::String getPresetAIChatOutput() const;
    void setAIRenderOutput(const juce::String& text);
    juce::String getAIRenderOutput() const;
    void setInstructionsText(const juce::String& text);
    juce::String getInstructionsText() const;
    void setAIOutputText(const juce::String& text);
    juce::String getAIOutputText() const;
    void setStatusText(const juce::String& text);
    juce::String getStatusText() const;

    // Logs the report at once; stores it in "status_callback" at once on the message thread, or posts
    // the store to the message thread from any other thread.
    void reportStatus(const juce::String& message, const juce::String& source = {});

    // Preset store
    void initPresetState();
    void addPreset(const juce::String& category, const juce::String& presetName,
                   const PresetParameters& parameters);
    // The same with the parameters already keyed by identifier, as a caller that adds the same keys
    // again and again keeps them (each node still gets its own parameter object).
    void addKeyedPreset(const juce::String& category, const juce::String& presetName,
                        const juce::NamedValueSet& parameters);
    juce::StringArray searchPresetNames(const juce::String& searchText) const;
    juce::String getPresetParameter(const juce::String& category, const juce::String& presetName,
                                    const juce::String& parameterKey) const;
    juce::String findPresetNameInCategory(const juce::String& category, const juce::String& firstPart,
                                          const juce::String& secondPart) const;

    // Reference curve and latest filter response
    void loadReferenceCurve();
    void setReferenceCurve(const juce::var& curve);
    juce::var getReferenceCurve() const;
    void setFilterResponse(const FilterResponse& response);
    // A copy: the stored response may be replaced by another thread at any time.
    FilterResponse getFilterResponse() const;

    //==============================================================================================
    // Hearing-profile records. A profile id is normally a node's "profile_path" (relative to the
    // profile library, no ".csv", the platform's separators); the lookup also accepts it with ".csv",
    // forward-slash or backslash forms led by "Server", "User" or "Factory", longer paths ending in
    // the file name, and bare file names.

    // Re-reads every "*.csv" below <shared>/profile and <shared>/lib/profile, then re-runs the
    // profile selection. Files are analysed outside the lock; the list is swapped and the selection
    // made in one hold of the lock, so readers see either the old or the new list, never a part.
    // A file unchanged since the previous scan (same file, size and times) and analysed with the same
    // preset store and reference curve keeps its node and is not read again; its analysis's lines are
    // logged again all the same.
    void initHearingProfileState();
    // Appends one "PROFILE" node built from the record; the file gives only the modification time.
    void addHearingProfile(const juce::File& profileFile, const HearingProfileData& profile);
    // The matching node (shared, not a copy; hold getLock() while reading it if profiles may be
    // reloaded), or an invalid tree.
    juce::ValueTree findHearingProfile(const juce::String& profileId) const;
    // The record rebuilt from the matching node, with profilePath = the id as given; a default
    // record when nothing matches.
    HearingProfileData getHearingProfileData(const juce::String& profileId) const;
    // The same lookup and log, for a caller that only reads: the record the state keeps for the node,
    // shared rather than copied (profilePath is the node's), or null when nothing matches.
    std::shared_ptr<const HearingProfileData> getHearingProfileRecord(const juce::String& profileId) const;
    // "drive_value" of the first node whose "profile_path" equals the text exactly; 0 otherwise.
    float getProfileDriveValue(const juce::String& profilePath) const;
    juce::ValueTree getHearingProfilesTree();

    // What a profile analysis takes from the state: the reference curve and the four categories'
    // factory limiter presets, read in one hold of the lock.
    HearingProfileUtilities::AnalysisInputs getProfileAnalysisInputs() const;
    // The "limiter" preset found for the name, with its "lim_drive" text.
    HearingProfileUtilities::LimiterPreset getLimiterPreset(const juce::String& presetName) const;

    //==============================================================================================
    // Active hearing-profile selection: root properties "active_profile1" (the user's profile),
    // "active_profile2" (a factory profile), "newest_profile", "random_profile", "factory_profile";
    // "profile_mode" of "ui_state" (0 Newest, other Random). Each operation runs in one hold of the
    // lock, so the properties change together.
    void setActiveHearingProfile1(const juce::String& profileId);
    void setActiveHearingProfile2(const juce::String& profileId);
    void setRandomHearingProfile(const juce::String& profileId);
    void setNewestHearingProfile(const juce::String& profileId);
    void setFactoryHearingProfile(const juce::String& profileId);
    juce::String getActiveHearingProfile1() const;
    juce::String getActiveHearingProfile2() const;
    juce::String getFactoryHearingProfile() const;
    int getProfileMode() const;

    // Each returns a profile id, or an empty text when there is no candidate.
    juce::String findNewestHearingProfile();              // also stores "newest_profile"
    juce::String getRandomHearingProfile();               // also stores "random_profile"
    juce::String getRandomFactoryHearingProfile() const;  // factory profiles 07-12, time-seeded draw
    juce::String getDefaultFactoryHearingProfile() const; // factory profile 10, else the first one
    void updateProfileSelections();
    void updateActiveProfileFromMode();
    void setProfileMode(int mode);

    //==============================================================================================
    // Profile choices of the preset generators (Randomize, Batch, Get Started, random selection, Pure
    // Theory). Each chooses the profiles and reads what is asked of them in one hold of the lock, so
    // neither a rescan of the profile library nor another job's choice can slip in between: a preset,
    // its response and its report name the same profiles.
    struct ProfileChoice
    {
        juce::String profile1; // empty: no profile to use
        juce::String profile2;
        int mode = 0; // "profile_mode"
        // Profile 1's record as the state keeps it, shared rather than copied (its profilePath is the
        // node's), when read and found.
        std::shared_ptr<const HearingProfileData> data;
        float drive = 0.0f; // profile 1's "drive_value", when read

        // The record, or a default one when none was read or none matches.
        const HearingProfileData& getData() const;
    };
    enum class ProfileReading
    {
        idsOnly,
        withProfile1Data
    };

    // The active profiles as they stand.
    ProfileChoice getActiveProfiles(ProfileReading reading = ProfileReading::idsOnly) const;
    // The active profiles after updateActiveProfileFromMode.
    ProfileChoice chooseActiveProfiles(ProfileReading reading = ProfileReading::idsOnly);
    // The given profile (as profile 1) with its record and drive, read as getHearingProfileData and
    // getProfileDriveValue answer them.
    ProfileChoice readHearingProfile(const juce::String& profileId) const;
    // The newest user or server profile (findNewestHearingProfile) with its record and drive.
    ProfileChoice chooseNewestHearingProfile();

    // Tree listener: keeps the versions of the profile list and of the analysis inputs that the lookup
    // indexes and the scan cache go by.
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree&) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged(juce::ValueTree& parent, int, int) override;
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override;

private:
    AppState();

    // Tests check the tree's layout and reset it through this friend (tests/support).
    friend struct testsupport::AppStateAccess;

    // Reads profile 1's record and drive into the choice when asked and there is a profile 1.
    void readProfile1(ProfileChoice& choice, ProfileReading reading) const;

    juce::ValueTree getUiState() const;
    void setUiProperty(const juce::Identifier& property, const juce::var& value);
    juce::var getUiProperty(const juce::Identifier& property) const;
    juce::ValueTree findCategoryNode(const juce::String& category) const;

    // Hearing profiles
    static juce::ValueTree makeHearingProfileNode(const juce::File& profileFile,
                                                  const HearingProfileData& profile);
    // keptLines, when given, also receives the line it logs.
    static juce::ValueTree makeHearingProfileNode(juce::int64 modificationTimeMs,
                                                  const HearingProfileData& profile,
                                                  juce::StringArray* keptLines);
    juce::ValueTree getProfilesNode() const;
    juce::Array<juce::ValueTree> getFactoryCandidates() const;
    juce::String getRootText(const juce::Identifier& property) const;
    // The node's index in the profile list, or -1 (logs as findHearingProfile does).
    int findHearingProfileIndex(const juce::String& profileId) const;
    ProfileListIndex& getProfileIndex() const;
    PresetStoreIndex& getPresetIndex() const;
    void noteTreeChange(const juce::ValueTree& changed);

    mutable juce::CriticalSection stateLock;
    // Guarded by stateLock.
    FilterResponse lastFilterResponse;
    juce::ValueTree state;

    // Lookup indexes and the scan cache, with the versions of what they were made from (bumped by the
    // tree listener on every change). Guarded by stateLock.
    std::atomic<std::uint64_t> profileListVersion{1};
    std::atomic<std::uint64_t> analysisInputsVersion{1};
    mutable ProfileListIndex profileIndex;
    mutable PresetStoreIndex presetIndex;
    ProfileScanCache scanCache;

    JUCE_DECLARE_NON_COPYABLE(AppState)
};
