/*
 * Builds the "HEARING_PROFILES" list from CSV files under the shared data directory, and answers
 * lookups of profiles by path or name. initHearingProfileState scans "profile" and then
 * "lib/profile", filters files with checkProfileFile, and analyses each file outside the lock. A
 * file whose stamp and analysis-inputs version match the scan cache is reused instead. It then
 * swaps in the new nodes, replaces the cache and reruns profile selection under one hold of
 * stateLock. Lookups go through the profile index, trying an exact path first, then an exact name,
 * a prefix and a contained name.
 */
#include "app/AppLogging.h"
#include "app/AppState.h"
#include "app/LogText.h"
#include "app/NumberText.h"

#include "hearing/HearingProfileUtilities.h"
#include "platform/FileIdentity.h"
#include "platform/FileSearch.h"
#include "platform/RegularFileReader.h"
#include "platform/ThreadRandom.h"

#include <optional>
#include <vector>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Logs the line and, when asked, keeps a copy of it.
void log(const juce::String& line, juce::StringArray* kept)
{
    log(line);
    if (kept != nullptr)
        kept->add(line);
}

// The first path component decides, with either separator and case-sensitive: "User\a.csv" gives
// "User", while "user/a.csv" gives "Other".
juce::String categoryForProfilePath(const juce::String& profilePath)
{
    for (const auto* category : {"Server", "User", "Factory"})
    {
        const juce::String prefix(category);
        if (profilePath.startsWith(prefix + "/") || profilePath.startsWith(prefix + "\\"))
            return prefix;
    }
    return "Other";
}

// Only a readable regular file of profile size, and nothing hidden: a hidden entry is at best a
// half-written temporary file, and a FIFO, a device or a huge file would stall or exhaust the load.
// Gives the check's result (its stamp saves asking for it again), or nothing for a file to skip.
std::optional<platform::FileReadResult> checkProfileFile(const juce::File& file,
                                                         const juce::File& libraryFolder)
{
    // Any component below the library folder whose name starts with a dot.
    const auto hiddenMarker = juce::String(juce::File::getSeparatorString()) + ".";
    const auto folderPath = libraryFolder.getFullPathName();
    const auto path = file.getFullPathName();
    // Only the part below the library folder is checked, so dots higher up the path do not count.
    // With folder "/x/profile", "/x/profile/.tmp/a.csv" is skipped, while "/x/profile/a.b.csv" is
    // kept because the marker is a separator followed by a dot.
    if (path.startsWith(folderPath) && path.substring(folderPath.length()).contains(hiddenMarker))
    {
        log("Skipping hidden hearing profile file: " + path);
        return std::nullopt;
    }

    auto check = platform::checkRegularFile(file, HearingProfileUtilities::maxProfileFileBytes);
    if (!check.succeeded())
    {
        log("Skipping hearing profile file " + file.getFullPathName() + ": " + check.reason);
        return std::nullopt;
    }
    return check;
}

juce::var toVarArray(const juce::Array<float>& values)
{
    juce::Array<juce::var> result;
    result.ensureStorageAllocated(values.size());
    for (const auto value : values)
        result.add((double) value);
    return result;
}

// True when the list holds exactly these nodes, in this order.
bool hasChildren(const juce::ValueTree& list, const std::vector<juce::ValueTree>& nodes)
{
    // ValueTree comparison is by shared object, not content, so nodes reused from the cache match
    // the current list while freshly built nodes never do.
    if ((size_t) list.getNumChildren() != nodes.size())
        return false;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (list.getChild((int) i) != nodes[i])
            return false;
    return true;
}

// With a kept array, the lines are saved with the cache entry and logged again each time that
// entry is reused.
void logAddedProfile(const HearingProfileData& profile, juce::StringArray* kept = nullptr)
{
    log(LogText::join("APPSTATE: Added hearing profile to state: ", profile.name), kept);
    log(LogText::join("APPSTATE: Profile path: ", profile.profilePath), kept);
    log(LogText::join("APPSTATE: Low range loss: ", NumberText::general(profile.medianLossLowRange), " dB"),
        kept);
    log(LogText::join("APPSTATE: Mid range loss: ", NumberText::general(profile.medianLossMidRange), " dB"),
        kept);
    log(LogText::join("APPSTATE: High range loss: ", NumberText::general(profile.medianLossHighRange), " dB"),
        kept);
    log(LogText::join("APPSTATE: Critical range loss: ", NumberText::general(profile.medianLossCriticalRange),
                      " dB"),
        kept);
    log(LogText::join("APPSTATE: Maximum loss: ", NumberText::general(profile.maxLoss), " dB"), kept);
    log(LogText::join("APPSTATE: Average loss: ", NumberText::general(profile.avgLoss), " dB"), kept);
    log(LogText::join("APPSTATE: Limiter category: ", juce::String(profile.limiterCategory)), kept);
    log(LogText::join("APPSTATE: Limiter category direction: ", profile.limiterCategoryDir), kept);
    log(LogText::join("APPSTATE: Drive value: ", NumberText::general(profile.driveValue), " dB"), kept);
    log(LogText::join("APPSTATE: Right hearing loss data points: ",
                      juce::String(profile.rightResultsClean.size())),
        kept);
    log(LogText::join("APPSTATE: Left hearing loss data points: ",
                      juce::String(profile.leftResultsClean.size())),
        kept);
    log(LogText::join("APPSTATE: Left hearing loss data points: ",
                      juce::String(profile.leftHearingLossData.size())),
        kept);
    log(LogText::join("APPSTATE: Right hearing loss data points: ",
                      juce::String(profile.rightHearingLossData.size())),
        kept);
}
} // namespace

juce::ValueTree AppState::getProfilesNode() const
{
    // Takes no lock, so callers hold stateLock.
    return state.getChildWithName(AppStateIds::hearingProfiles);
}

juce::ValueTree AppState::getHearingProfilesTree()
{
    const juce::ScopedLock lock(stateLock);
    return getProfilesNode();
}

juce::ValueTree AppState::makeHearingProfileNode(const juce::File& profileFile,
                                                 const HearingProfileData& profile)
{
    // Uses the file's own modification time, and keeps no log lines.
    return makeHearingProfileNode(profileFile.getLastModificationTime().toMilliseconds(), profile, nullptr);
}

juce::ValueTree AppState::makeHearingProfileNode(juce::int64 modificationTimeMs,
                                                 const HearingProfileData& profile,
                                                 juce::StringArray* keptLines)
{
    juce::ValueTree node(AppStateIds::profileNode);
    node.setProperty(AppStateIds::name, profile.name, nullptr);
    node.setProperty(AppStateIds::profilePath, profile.profilePath, nullptr);
    node.setProperty(AppStateIds::modificationTime, modificationTimeMs, nullptr);
    node.setProperty(AppStateIds::driveValue, (double) profile.driveValue, nullptr);

    const auto category = categoryForProfilePath(profile.profilePath);
    log("DEBUG: Setting profile category to '" + category + "' for path: " + profile.profilePath, keptLines);
    node.setProperty(AppStateIds::category, category, nullptr);

    // All numbers are stored as doubles and each array as a var array, so readers need only var
    // conversions.
    auto data = std::make_unique<juce::DynamicObject>();
    data->setProperty(AppStateIds::profileDataKeys::medianLossLowRange, (double) profile.medianLossLowRange);
    data->setProperty(AppStateIds::profileDataKeys::medianLossMidRange, (double) profile.medianLossMidRange);
    data->setProperty(AppStateIds::profileDataKeys::medianLossHighRange,
                      (double) profile.medianLossHighRange);
    data->setProperty(AppStateIds::profileDataKeys::medianLossCriticalRange,
                      (double) profile.medianLossCriticalRange);
    data->setProperty(AppStateIds::profileDataKeys::maxLoss, (double) profile.maxLoss);
    data->setProperty(AppStateIds::profileDataKeys::avgLoss, (double) profile.avgLoss);
    data->setProperty(AppStateIds::profileDataKeys::limiterCategory, profile.limiterCategory);
    data->setProperty(AppStateIds::profileDataKeys::limiterCategoryDir, profile.limiterCategoryDir);
    data->setProperty(AppStateIds::profileDataKeys::freqReducedClean, toVarArray(profile.freqReducedClean));
    data->setProperty(AppStateIds::profileDataKeys::rightResultsClean, toVarArray(profile.rightResultsClean));
    data->setProperty(AppStateIds::profileDataKeys::leftResultsClean, toVarArray(profile.leftResultsClean));
    data->setProperty(AppStateIds::profileDataKeys::leftHearingLossData,
                      toVarArray(profile.leftHearingLossData));
    data->setProperty(AppStateIds::profileDataKeys::rightHearingLossData,
                      toVarArray(profile.rightHearingLossData));
    // Releasing the pointer hands the object to the var's reference count.
    node.setProperty(AppStateIds::profileData, juce::var(data.release()), nullptr);
    return node;
}

void AppState::addHearingProfile(const juce::File& profileFile, const HearingProfileData& profile)
{
    const juce::ScopedLock lock(stateLock);
    // Appends without checking for a node with the same path.
    getProfilesNode().appendChild(makeHearingProfileNode(profileFile, profile), nullptr);
    logAddedProfile(profile);
}

void AppState::initHearingProfileState()
{
    log("Initializing hearing profile state...");

    // Used on each early exit, so profiles from an earlier scan do not outlive a missing folder or
    // an empty scan.
    auto clearProfiles = [this]
    {
        const juce::ScopedLock lock(stateLock);
        getProfilesNode().removeAllChildren(nullptr);
    };

    const auto sharedFolder = HearingProfileUtilities::getSharedDataDirectory();
    if (!sharedFolder.isDirectory())
    {
        clearProfiles();
        log("Error: KAVO directory not found");
        return;
    }

    // The "profile" tree before the "lib/profile" tree, each in the order the file system lists it.
    // Symbolic links that would lead back up the tree are not followed, so a loop cannot stall the load.
    juce::Array<juce::File> files;
    // Runs parallel to files: entry i holds the stamp found by the check of files[i].
    std::vector<std::optional<platform::FileStamp>> checkedStamps;
    for (const auto* libraryFolder : {"profile", "lib/profile"})
    {
        const auto folder = sharedFolder.getChildFile(libraryFolder);
        if (!folder.exists())
            continue;
        for (const auto& file : platform::findFilesBelow(folder, "*.csv"))
            if (const auto check = checkProfileFile(file, folder))
            {
                files.add(file);
                checkedStamps.push_back(check->stamp);
            }
    }

    if (files.isEmpty())
    {
        clearProfiles();
        log("Error: No hearing profile files found");
        return;
    }

    log("Found " + juce::String(files.size()) + " hearing profile files");

    // Analyse outside the lock, with the state's inputs read once, then swap the whole list
    // and choose the profiles in one hold, so readers never see a partial list or stale selections. A file
    // the last scan analysed, unchanged and with unchanged inputs, is taken from the cache: its node, and
    // its lines logged again.
    const auto inputsVersion = analysisInputsVersion.load();
    // Holds the reference curve and limiter presets, read once so that every file in this scan is
    // analysed with the same inputs.
    const auto analysisInputs = getProfileAnalysisInputs();
    std::vector<juce::ValueTree> nodes;
    nodes.reserve((size_t) files.size());
    ProfileScanCache::Entries scanned;
    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference(i);
        const auto path = file.getFullPathName();
        // As the check found the file; a file changed since then has a newer stamp at the next scan.
        const auto stamp =
            checkedStamps[(size_t) i].has_value() ? checkedStamps[(size_t) i] : platform::getFileStamp(file);
        std::optional<ProfileScanCache::Entry> known;
        // Without a stamp there is no cache lookup and no cache entry, so such a file is analysed
        // on every scan and its node's time is 0.
        if (stamp.has_value())
        {
            const juce::ScopedLock lock(stateLock);
            if (const auto* entry = scanCache.find(path, *stamp, inputsVersion))
                known = *entry;
        }

        if (known.has_value())
        {
            for (const auto& line : known->loggedLines)
                log(line);
            nodes.push_back(known->node);
            // Hits move into the new map, so the cache afterwards holds only the files seen in
            // this scan.
            scanned.insert_or_assign(path, std::move(*known));
            continue;
        }

        ProfileScanCache::Entry entry;
        const auto profile = HearingProfileUtilities::processHearingProfile(file, {}, nullptr, analysisInputs,
                                                                            &entry.loggedLines);
        entry.node =
            makeHearingProfileNode(stamp.has_value() ? stamp->modifiedMs() : 0, profile, &entry.loggedLines);
        logAddedProfile(profile, &entry.loggedLines);
        nodes.push_back(entry.node);
        if (stamp.has_value())
        {
            entry.stamp = *stamp;
            entry.inputsVersion = inputsVersion;
            scanned.insert_or_assign(path, std::move(entry));
        }
    }

    const juce::ScopedLock lock(stateLock);
    auto list = getProfilesNode();
    // An unchanged list is left alone, so listeners get no remove and append callbacks for a scan
    // that found nothing new.
    if (!hasChildren(list, nodes))
    {
        list.removeAllChildren(nullptr);
        for (auto& node : nodes)
            list.appendChild(node, nullptr);
    }
    // Files not seen in this scan drop out of the cache here.
    scanCache.replace(std::move(scanned));

    log("Hearing profile state initialization complete: " + juce::String(list.getNumChildren()) +
        " total profiles");
    // Runs in the same hold as the swap, so selections never refer to the old list.
    updateProfileSelections();
}

HearingProfileUtilities::AnalysisInputs AppState::getProfileAnalysisInputs() const
{
    const juce::ScopedLock lock(stateLock);
    HearingProfileUtilities::AnalysisInputs inputs;
    inputs.referenceCurve = getReferenceCurve();
    // Categories count from 1 while slots count from 0: category 1 fills slot 0, up to the array's
    // size.
    for (int category = 1; category <= (int) inputs.limiterPresets.size(); ++category)
        inputs.limiterPresets[(size_t) (category - 1)] =
            getLimiterPreset(HearingProfileUtilities::getLimiterPresetName(category));
    return inputs;
}

HearingProfileUtilities::LimiterPreset AppState::getLimiterPreset(const juce::String& presetName) const
{
    const juce::ScopedLock lock(stateLock);
    const auto name = findPresetNameInCategory("limiter", presetName, {});
    // A preset not found gives an empty name and an empty drive text, without a parameter lookup.
    return {name, name.isEmpty() ? juce::String() : getPresetParameter("limiter", name, "lim_drive")};
}

int AppState::findHearingProfileIndex(const juce::String& profileId) const
{
    const juce::ScopedLock lock(stateLock);
    if (profileId.isEmpty())
    {
        log("Finding hearing profile in ValueTree for: " + profileId);
        log("ERROR: Empty profile identifier provided");
        return -1;
    }
    if (getProfilesNode().getNumChildren() == 0)
    {
        log("Finding hearing profile in ValueTree for: " + profileId);
        log("ERROR: No hearing profiles found in state");
        return -1;
    }

    // The search itself is made once per version of the list; its lines are logged again each time.
    auto& index = getProfileIndex();
    const auto& search = index.search(profileId);
    AppLogging::writeToLog(search.lines);

    const auto& entries = index.getEntries();
    if (search.exactPath >= 0)
    {
        log("Returning exact path match: " + entries[(size_t) search.exactPath].path);
        return search.exactPath;
    }

    if (!search.exactNames.empty())
    {
        auto chosen = search.exactNames.front();
        // The random tie-break applies only when the id names no category; a category in the id
        // keeps the first exact match.
        if (search.exactNames.size() > 1 && search.idCategory.isEmpty())
        {
            const int count = (int) search.exactNames.size();
            const int drawn = platform::threadRandom().nextInt(count);
            log("Randomly selected from " + juce::String(count) +
                " exact name matches. Index: " + juce::String(drawn));
            chosen = search.exactNames[(size_t) drawn];
        }
        log("Returning exact name match: " + entries[(size_t) chosen].name +
            " from category: " + entries[(size_t) chosen].category);
        return chosen;
    }

    if (search.prefix >= 0)
    {
        log("Returning partial name match: " + entries[(size_t) search.prefix].name);
        return search.prefix;
    }

    if (search.contained >= 0)
    {
        log("Returning contains name match: " + entries[(size_t) search.contained].name);
        return search.contained;
    }

    log("ERROR: Could not find any matching hearing profile for: " + profileId);
    return -1;
}

juce::ValueTree AppState::findHearingProfile(const juce::String& profileId) const
{
    const juce::ScopedLock lock(stateLock);
    const int index = findHearingProfileIndex(profileId);
    // Reads the entry from the same index that findHearingProfileIndex searched under this lock.
    return index >= 0 ? profileIndex.getEntries()[(size_t) index].node : juce::ValueTree();
}

std::shared_ptr<const HearingProfileData>
AppState::getHearingProfileRecord(const juce::String& profileId) const
{
    const juce::ScopedLock lock(stateLock);
    const auto record = profileIndex.getRecord(findHearingProfileIndex(profileId));
    // The count is logged only when a record exists; a null record is returned as it is.
    if (record != nullptr)
        log("Retrieved profile data with " + juce::String(record->freqReducedClean.size()) +
            " frequency points, " + juce::String(record->leftResultsClean.size()) + " left points, and " +
            juce::String(record->rightResultsClean.size()) + " right points.");
    return record;
}

HearingProfileData AppState::getHearingProfileData(const juce::String& profileId) const
{
    const auto record = getHearingProfileRecord(profileId);
    if (record == nullptr)
        return {};

    auto profile = *record;
    // The copy carries the requested id as its path, which can be a name rather than the stored
    // path.
    profile.profilePath = profileId;
    return profile;
}

float AppState::getProfileDriveValue(const juce::String& profilePath) const
{
    const juce::ScopedLock lock(stateLock);
    auto& index = getProfileIndex();
    const int found = index.findPath(profilePath);
    // Only a path match counts here; an unknown path gives a drive of 0.
    return found >= 0 ? index.getEntries()[(size_t) found].drive : 0.0f;
}
