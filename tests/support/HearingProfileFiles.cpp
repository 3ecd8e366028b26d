/*
 * Builds hearing-profile CSV text and files for tests, and resets the profile part of AppState.
 * referenceRows pairs ReferenceData's frequencies with its reference levels plus an offset for
 * each ear. makeProfileCsv turns rows into text, and writeLibraryProfile writes that text under
 * the shared root's lib/profile folder. ScopedProfileStateReset edits AppState's tree directly
 * while holding its lock.
 */
#include "support/HearingProfileFiles.h"

#include "app/AppState.h"
#include "hearing/ReferenceData.h"
#include "support/AppStateAccess.h"

#include <cstdio>

namespace testsupport
{
std::vector<ProfileRow> referenceRows(double rightOffset, double leftOffset)
{
    std::vector<ProfileRow> rows;
    const auto& frequencies = ReferenceData::getStandardFrequencies();
    const auto& levels = ReferenceData::getReferenceLevels();
    // Precondition: the level list must be at least as long as the frequency list, because levels
    // is indexed with the same i.
    for (size_t i = 0; i < frequencies.size(); ++i)
        rows.push_back({frequencies[i], levels[i] + rightOffset, levels[i] + leftOffset});
    return rows;
}

juce::String makeProfileCsv(const std::vector<ProfileRow>& rows, const juce::String& header)
{
    // 17 significant digits, so the levels read back exactly as the doubles they were built from.
    auto number = [](double value)
    {
        char buffer[40];
        std::snprintf(buffer, sizeof(buffer), "%.17g", value);
        return juce::String(buffer);
    };
    // CR LF follows the header and every row, so the text ends with a line break.
    juce::String text = header + "\r\n";
    for (const auto& row : rows)
        text << number(row.frequency) << "," << number(row.right) << "," << number(row.left) << "\r\n";
    return text;
}

juce::File writeTextFile(const juce::File& folder, const juce::String& relativePath, const juce::String& text)
{
    const auto file = folder.getChildFile(relativePath);
    file.getParentDirectory().createDirectory();
    // A failed write only trips a debug assertion; the file is returned either way.
    if (!file.replaceWithText(text, false, false, nullptr))
        jassertfalse;
    return file;
}

juce::File writeLibraryProfile(const juce::File& sharedFolder, const juce::String& profileId,
                               const std::vector<ProfileRow>& rows, juce::int64 modificationTimeMs)
{
    // The id becomes a relative path, so "Server/account/Test1" lands at
    // <shared>/lib/profile/Server/account/Test1.csv, with its folders created.
    const auto file =
        writeTextFile(sharedFolder.getChildFile("lib/profile"), profileId + ".csv", makeProfileCsv(rows));
    if (modificationTimeMs != 0)
        file.setLastModificationTime(juce::Time(modificationTimeMs));
    return file;
}

void addDriveLimiterPresets()
{
    const std::pair<const char*, const char*> presets[] = {
        {"0-3dBCorr/1_Zeros_SizeIn", "2.29111"},
        {"4-7dBCorr/2_Zeros_SizeIn", "5.2750072"},
        {"7-10dBCorr/3_Zeros_SizeIn", "7.3241653"},
        {"9-15dBCorr/4_Zeros_SizeIn", "8.231933"},
    };
    for (const auto& [name, drive] : presets)
        AppState::getInstance().addPreset("limiter", name,
                                          {{"lim_auto_env", "OFF"},
                                           {"lim_ch_link", "0"},
                                           {"lim_character", "0"},
                                           {"lim_drive", drive},
                                           {"lim_transients", "0"}});
}

ScopedProfileStateReset::ScopedProfileStateReset()
{
    reset();
}

ScopedProfileStateReset::~ScopedProfileStateReset()
{
    reset();
}

void ScopedProfileStateReset::reset()
{
    auto& appState = AppState::getInstance();
    // The lock is held across all the edits, so other threads see the state only before or after
    // the whole reset.
    const juce::ScopedLock lock(appState.getLock());
    auto& root = AppStateAccess::tree(appState);
    root.getChildWithName(AppStateIds::presets).removeAllChildren(nullptr);
    root.getChildWithName(AppStateIds::hearingProfiles).removeAllChildren(nullptr);
    for (const auto* id :
         {&AppStateIds::newestProfile, &AppStateIds::randomProfile, &AppStateIds::factoryProfile,
          &AppStateIds::activeProfile1, &AppStateIds::activeProfile2})
        root.removeProperty(*id, nullptr);
    root.getChildWithName(AppStateIds::uiState).setProperty(AppStateIds::profileMode, 0, nullptr);
}
} // namespace testsupport
