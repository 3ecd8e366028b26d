#include "app/AppState.h"

#include "hearing/HearingProfileUtilities.h"
#include "platform/RegularFileReader.h"
#include "platform/ThreadRandom.h"

#include <vector>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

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
bool isLoadableProfileFile(const juce::File& file, const juce::File& libraryFolder)
{
    for (auto current = file; current != libraryFolder && current.isAChildOf(libraryFolder);
         current = current.getParentDirectory())
    {
        if (current.getFileName().startsWithChar('.'))
        {
            log("Skipping hidden hearing profile file: " + file.getFullPathName());
            return false;
        }
    }

    const auto check = platform::checkRegularFile(file, HearingProfileUtilities::maxProfileFileBytes);
    if (!check.succeeded())
    {
        log("Skipping hearing profile file " + file.getFullPathName() + ": " + check.reason);
        return false;
    }
    return true;
}

juce::var toVarArray(const juce::Array<float>& values)
{
    juce::Array<juce::var> result;
    result.ensureStorageAllocated(values.size());
    for (const auto value : values)
        result.add((double) value);
    return result;
}

juce::Array<float> toFloatArray(const juce::var& value)
{
    juce::Array<float> result;
    if (const auto* array = value.getArray())
    {
        result.ensureStorageAllocated(array->size());
        for (const auto& element : *array)
            result.add((float) (double) element);
    }
    return result;
}

void logAddedProfile(const HearingProfileData& profile)
{
    log("APPSTATE: Added hearing profile to state: " + profile.name);
    log("APPSTATE: Profile path: " + profile.profilePath);
    log("APPSTATE: Low range loss: " + juce::String(profile.medianLossLowRange) + " dB");
    log("APPSTATE: Mid range loss: " + juce::String(profile.medianLossMidRange) + " dB");
    log("APPSTATE: High range loss: " + juce::String(profile.medianLossHighRange) + " dB");
    log("APPSTATE: Critical range loss: " + juce::String(profile.medianLossCriticalRange) + " dB");
    log("APPSTATE: Maximum loss: " + juce::String(profile.maxLoss) + " dB");
    log("APPSTATE: Average loss: " + juce::String(profile.avgLoss) + " dB");
    log("APPSTATE: Limiter category: " + juce::String(profile.limiterCategory));
    log("APPSTATE: Limiter category direction: " + profile.limiterCategoryDir);
    log("APPSTATE: Drive value: " + juce::String(profile.driveValue) + " dB");
    log("APPSTATE: Right hearing loss data points: " + juce::String(profile.rightResultsClean.size()));
    log("APPSTATE: Left hearing loss data points: " + juce::String(profile.leftResultsClean.size()));
    log("APPSTATE: Left hearing loss data points: " + juce::String(profile.leftHearingLossData.size()));
    log("APPSTATE: Right hearing loss data points: " + juce::String(profile.rightHearingLossData.size()));
}
} // namespace

juce::ValueTree AppState::getProfilesNode() const
{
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
    juce::ValueTree node(AppStateIds::profileNode);
    node.setProperty(AppStateIds::name, profile.name, nullptr);
    node.setProperty(AppStateIds::profilePath, profile.profilePath, nullptr);
    node.setProperty(AppStateIds::modificationTime, profileFile.getLastModificationTime().toMilliseconds(),
                     nullptr);
    node.setProperty(AppStateIds::driveValue, (double) profile.driveValue, nullptr);

    const auto category = categoryForProfilePath(profile.profilePath);
    log("DEBUG: Setting profile category to '" + category + "' for path: " + profile.profilePath);
    node.setProperty(AppStateIds::category, category, nullptr);

    auto data = std::make_unique<juce::DynamicObject>();
    data->setProperty("medianLossLowRange", (double) profile.medianLossLowRange);
    data->setProperty("medianLossMidRange", (double) profile.medianLossMidRange);
    data->setProperty("medianLossHighRange", (double) profile.medianLossHighRange);
    data->setProperty("medianLossCriticalRange", (double) profile.medianLossCriticalRange);
    data->setProperty("maxLoss", (double) profile.maxLoss);
    data->setProperty("avgLoss", (double) profile.avgLoss);
    data->setProperty("limiterCategory", profile.limiterCategory);
    data->setProperty("limiterCategoryDir", profile.limiterCategoryDir);
    data->setProperty("freqReducedClean", toVarArray(profile.freqReducedClean));
    data->setProperty("rightResultsClean", toVarArray(profile.rightResultsClean));
    data->setProperty("leftResultsClean", toVarArray(profile.leftResultsClean));
    data->setProperty("leftHearingLossData", toVarArray(profile.leftHearingLossData));
    data->setProperty("rightHearingLossData", toVarArray(profile.rightHearingLossData));
    node.setProperty(AppStateIds::profileData, juce::var(data.release()), nullptr);
    return node;
}

void AppState::addHearingProfile(const juce::File& profileFile, const HearingProfileData& profile)
{
    const juce::ScopedLock lock(stateLock);
    getProfilesNode().appendChild(makeHearingProfileNode(profileFile, profile), nullptr);
    logAddedProfile(profile);
}

void AppState::initHearingProfileState()
{
    log("Initializing hearing profile state...");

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
    for (const auto* libraryFolder : {"profile", "lib/profile"})
    {
        const auto folder = sharedFolder.getChildFile(libraryFolder);
        if (!folder.exists())
            continue;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*.csv",
                                                      juce::File::FollowSymlinks::noCycles))
            if (isLoadableProfileFile(file, folder))
                files.add(file);
    }

    if (files.isEmpty())
    {
        clearProfiles();
        log("Error: No hearing profile files found");
        return;
    }

    log("Found " + juce::String(files.size()) + " hearing profile files");

    // Analyse outside the lock (the analysis reads the state itself, briefly), then swap the whole list
    // and choose the profiles in one hold, so readers never see a partial list or stale selections.
    std::vector<juce::ValueTree> nodes;
    nodes.reserve((size_t) files.size());
    for (const auto& file : files)
    {
        const auto profile = HearingProfileUtilities::processHearingProfile(file, {}, nullptr);
        nodes.push_back(makeHearingProfileNode(file, profile));
        logAddedProfile(profile);
    }

    const juce::ScopedLock lock(stateLock);
    auto list = getProfilesNode();
    list.removeAllChildren(nullptr);
    for (auto& node : nodes)
        list.appendChild(node, nullptr);

    log("Hearing profile state initialization complete: " + juce::String(list.getNumChildren()) +
        " total profiles");
    updateProfileSelections();
}

juce::ValueTree AppState::findHearingProfile(const juce::String& profileId) const
{
    const juce::ScopedLock lock(stateLock);
    log("Finding hearing profile in ValueTree for: " + profileId);
    if (profileId.isEmpty())
    {
        log("ERROR: Empty profile identifier provided");
        return {};
    }

    const auto list = getProfilesNode();
    if (list.getNumChildren() == 0)
    {
        log("ERROR: No hearing profiles found in state");
        return {};
    }

    auto searchText = profileId;
    if (searchText.endsWithIgnoreCase(".csv"))
    {
        searchText = searchText.dropLastCharacters(4);
        log("Removed .csv extension, using: " + searchText);
    }

    juce::String baseName = searchText;
    juce::String idCategory;
    auto splitAt = [&](const juce::String& separator, const juce::String& form)
    {
        for (const auto* prefix : {"Server", "User", "Factory"})
        {
            if (searchText.startsWithIgnoreCase(juce::String(prefix) + separator))
            {
                idCategory = searchText.upToFirstOccurrenceOf(separator, false, false);
                log("Extracted category from " + form + " path: " + idCategory);
                break;
            }
        }
        baseName = searchText.fromLastOccurrenceOf(separator, false, false);
        log("Extracted base name from " + form + " path: " + baseName);
    };
    if (searchText.contains("/"))
        splitAt("/", "forward slash");
    else if (searchText.contains("\\"))
        splitAt("\\", "backslash");

    juce::Array<juce::ValueTree> exactPath, exactName, prefixMatches, contained;
    for (const auto& node : list)
    {
        const auto path = node.getProperty(AppStateIds::profilePath).toString();
        const auto name = node.getProperty(AppStateIds::name).toString();
        const auto category = node.getProperty(AppStateIds::category).toString();

        if (path == profileId || path == searchText)
        {
            log("Found profile with exact path match: " + path);
            exactPath.add(node);
        }
        else if (name == baseName)
        {
            log("Found profile with exact name match: " + name);
            if (idCategory.isEmpty() || category.equalsIgnoreCase(idCategory))
                exactName.add(node);
        }
        else if (baseName.startsWithIgnoreCase(name) || name.startsWithIgnoreCase(baseName))
        {
            log("Found profile with partial name match: " + name);
            prefixMatches.add(node);
        }
        else if (name.containsIgnoreCase(baseName) || baseName.containsIgnoreCase(name))
        {
            log("Found profile with contains name match: " + name);
            contained.add(node);
        }
    }

    if (!exactPath.isEmpty())
    {
        log("Returning exact path match: " +
            exactPath.getFirst().getProperty(AppStateIds::profilePath).toString());
        return exactPath.getFirst();
    }

    if (!exactName.isEmpty())
    {
        auto chosen = exactName.getFirst();
        if (exactName.size() > 1 && idCategory.isEmpty())
        {
            const int index = platform::threadRandom().nextInt(exactName.size());
            log("Randomly selected from " + juce::String(exactName.size()) +
                " exact name matches. Index: " + juce::String(index));
            chosen = exactName[index];
        }
        log("Returning exact name match: " + chosen.getProperty(AppStateIds::name).toString() +
            " from category: " + chosen.getProperty(AppStateIds::category).toString());
        return chosen;
    }

    if (!prefixMatches.isEmpty())
    {
        log("Returning partial name match: " +
            prefixMatches.getFirst().getProperty(AppStateIds::name).toString());
        return prefixMatches.getFirst();
    }

    if (!contained.isEmpty())
    {
        log("Returning contains name match: " +
            contained.getFirst().getProperty(AppStateIds::name).toString());
        return contained.getFirst();
    }

    log("ERROR: Could not find any matching hearing profile for: " + profileId);
    return {};
}

HearingProfileData AppState::getHearingProfileData(const juce::String& profileId) const
{
    const juce::ScopedLock lock(stateLock);
    const auto node = findHearingProfile(profileId);
    if (!node.isValid())
        return {};

    const auto* data = node.getProperty(AppStateIds::profileData).getDynamicObject();
    if (data == nullptr)
        return {};

    auto number = [data](const char* key) { return (float) (double) data->getProperty(key); };

    HearingProfileData profile;
    profile.name = node.getProperty(AppStateIds::name).toString();
    profile.profilePath = profileId;
    profile.medianLossLowRange = number("medianLossLowRange");
    profile.medianLossMidRange = number("medianLossMidRange");
    profile.medianLossHighRange = number("medianLossHighRange");
    profile.medianLossCriticalRange = number("medianLossCriticalRange");
    profile.maxLoss = number("maxLoss");
    profile.avgLoss = number("avgLoss");
    profile.limiterCategory = (int) data->getProperty("limiterCategory");
    profile.limiterCategoryDir = data->getProperty("limiterCategoryDir").toString();
    profile.driveValue = (float) (double) node.getProperty(AppStateIds::driveValue);
    profile.freqReducedClean = toFloatArray(data->getProperty("freqReducedClean"));
    profile.rightResultsClean = toFloatArray(data->getProperty("rightResultsClean"));
    profile.leftResultsClean = toFloatArray(data->getProperty("leftResultsClean"));
    profile.leftHearingLossData = toFloatArray(data->getProperty("leftHearingLossData"));
    profile.rightHearingLossData = toFloatArray(data->getProperty("rightHearingLossData"));

    log("Retrieved profile data with " + juce::String(profile.freqReducedClean.size()) +
        " frequency points, " + juce::String(profile.leftResultsClean.size()) + " left points, and " +
        juce::String(profile.rightResultsClean.size()) + " right points.");
    return profile;
}

float AppState::getProfileDriveValue(const juce::String& profilePath) const
{
    const juce::ScopedLock lock(stateLock);
    for (const auto& node : getProfilesNode())
        if (node.getProperty(AppStateIds::profilePath).toString() == profilePath)
            return (float) (double) node.getProperty(AppStateIds::driveValue);
    return 0.0f;
}
