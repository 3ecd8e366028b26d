/*
 * Chooses the active hearing profiles and stores each selection as a text property on the state
 * root. Profile 1 comes from the SERVER/USER profiles: the newest in mode 0, a random one
 * otherwise, or the stored factory profile when neither exists. Profile 2 is a factory profile:
 * the one whose path holds "h_factory_10" in mode 0, a random factory profile otherwise. The
 * newest search and the random pool come from the profile index, which builds them once per
 * version of the list. Every public method takes stateLock, and nested calls take it again while
 * it is held. ProfileChoice bundles the selections with profile 1's data when it is asked for.
 */
#include "app/AppState.h"

#include "app/AppLogging.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/ThreadRandom.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Fallback used by updateProfileSelections only when no factory candidate exists; the file path is
// relative to the shared data directory.
const juce::String fallbackFactoryProfileId = "Factory/Default/h_factory_09";
const juce::String fallbackFactoryProfileFile = "lib/profile/Factory/Default/h_factory_09.csv";

juce::String textOf(const juce::ValueTree& node, const juce::Identifier& property)
{
    return node.getProperty(property).toString();
}

juce::String modeName(int mode)
{
    // Any non-zero mode is named Random, matching the branches below that treat every mode except
    // 0 as random.
    return mode == 0 ? "Newest" : "Random";
}
} // namespace

juce::String AppState::getRootText(const juce::Identifier& property) const
{
    const juce::ScopedLock lock(stateLock);
    return state.getProperty(property).toString();
}

void AppState::setActiveHearingProfile1(const juce::String& profileId)
{
    const juce::ScopedLock lock(stateLock);
    // getRootText takes stateLock again while this method already holds it.
    const auto previous = getRootText(AppStateIds::activeProfile1);
    state.setProperty(AppStateIds::activeProfile1, profileId, nullptr);
    log("DEBUG: setActiveHearingProfile1 - Updated active profile 1 from '" + previous + "' to '" +
        profileId + "'");

    // An id containing "Factory" anywhere (case-sensitive) never becomes the newest profile; for
    // example "User/a.csv" does, while "Factory/Default/h_factory_10" does not. An empty id is
    // skipped as well.
    if (profileId.isNotEmpty() && !profileId.contains("Factory"))
    {
        log("DEBUG: setActiveHearingProfile1 - Updating newest profile to '" + profileId + "'");
        setNewestHearingProfile(profileId);
    }
}

void AppState::setActiveHearingProfile2(const juce::String& profileId)
{
    const juce::ScopedLock lock(stateLock);
    const auto previous = getRootText(AppStateIds::activeProfile2);
    state.setProperty(AppStateIds::activeProfile2, profileId, nullptr);
    log("DEBUG: setActiveHearingProfile2 - Updated active profile 2 from '" + previous + "' to '" +
        profileId + "'");
    log("DEBUG: setActiveHearingProfile2 - Also updating random profile to '" + profileId + "'");
    // Every call overwrites randomProfile, so afterwards randomProfile equals the last profile 2
    // set, even when that is a factory id.
    setRandomHearingProfile(profileId);
}

void AppState::setRandomHearingProfile(const juce::String& profileId)
{
    const juce::ScopedLock lock(stateLock);
    const auto previous = getRootText(AppStateIds::randomProfile);
    state.setProperty(AppStateIds::randomProfile, profileId, nullptr);
    log("DEBUG: setRandomHearingProfile - Updated random profile from '" + previous + "' to '" + profileId +
        "'");
}

void AppState::setNewestHearingProfile(const juce::String& profileId)
{
    const juce::ScopedLock lock(stateLock);
    state.setProperty(AppStateIds::newestProfile, profileId, nullptr);
}

void AppState::setFactoryHearingProfile(const juce::String& profileId)
{
    const juce::ScopedLock lock(stateLock);
    state.setProperty(AppStateIds::factoryProfile, profileId, nullptr);
}

juce::String AppState::getActiveHearingProfile1() const
{
    return getRootText(AppStateIds::activeProfile1);
}
juce::String AppState::getActiveHearingProfile2() const
{
    return getRootText(AppStateIds::activeProfile2);
}
juce::String AppState::getFactoryHearingProfile() const
{
    return getRootText(AppStateIds::factoryProfile);
}

int AppState::getProfileMode() const
{
    // An unset property converts to 0, which the callers treat as Newest mode.
    return (int) getUiProperty(AppStateIds::profileMode);
}

// Takes no lock, so callers hold stateLock. The index yields positions into its entry list, and
// each position is mapped to that entry's node.
juce::Array<juce::ValueTree> AppState::getFactoryCandidates() const
{
    auto& index = getProfileIndex();
    juce::Array<juce::ValueTree> candidates;
    for (const auto candidate : index.getFactoryCandidates())
        candidates.add(index.getEntries()[(size_t) candidate].node);
    return candidates;
}

juce::String AppState::findNewestHearingProfile()
{
    const juce::ScopedLock lock(stateLock);
    const auto list = getProfilesNode();
    const int total = list.getNumChildren();
    // An empty list returns before the index is consulted, and the stored newest profile is left
    // unchanged.
    if (total == 0)
    {
        log("DEBUG: findNewestHearingProfile - No valid profiles found");
        return {};
    }

    log("DEBUG: findNewestHearingProfile - Examining " + juce::String(total) + " profiles");

    // The search is made once per version of the list; its line per profile is logged on every call.
    const auto& search = getProfileIndex().getNewestSearch();
    AppLogging::writeToLog(search.lines);
    const auto newestPath = search.path;
    const auto newestTime = search.modificationTime;
    const int userProfiles = search.userProfiles;

    log("DEBUG: findNewestHearingProfile - Examined " + juce::String(userProfiles) +
        " SERVER/USER profiles out of " + juce::String(total) + " total profiles");

    // An empty path means no SERVER/USER profile was found; newestProfile keeps its previous
    // value.
    if (newestPath.isEmpty())
    {
        log("DEBUG: findNewestHearingProfile - No SERVER/USER profiles found");
        return {};
    }

    log("DEBUG: findNewestHearingProfile - Found newest SERVER/USER profile: '" + newestPath +
        "' (mod time: " + juce::String(newestTime) + ")");
    setNewestHearingProfile(newestPath);
    return newestPath;
}

juce::String AppState::getRandomHearingProfile()
{
    const juce::ScopedLock lock(stateLock);
    const auto list = getProfilesNode();
    const int total = list.getNumChildren();
    if (total == 0)
    {
        log("DEBUG: getRandomHearingProfile - No profiles available");
        return {};
    }

    // The pool is made once per version of the list; its line per profile is logged on every call and
    // the draw made anew.
    auto& index = getProfileIndex();
    const auto& pool = index.getRandomPool();
    AppLogging::writeToLog(pool.lines);
    const auto& candidates = pool.candidates;
    const int numCandidates = (int) candidates.size();
    const auto pathOf = [&index, &candidates](int i)
    { return index.getEntries()[(size_t) candidates[(size_t) i]].path; };

    log("DEBUG: getRandomHearingProfile - Found " + juce::String(numCandidates) +
        " valid SERVER/USER profiles (excluding " + juce::String(pool.excluded) +
        " 'REPLACE_ME' profiles) out of " + juce::String(total) + " total profiles");

    juce::String chosen;
    if (numCandidates == 0)
    {
        log("DEBUG: getRandomHearingProfile - No valid SERVER/USER profiles available");
        return {};
    }

    // With a single candidate the generator is not used.
    if (numCandidates == 1)
    {
        chosen = pathOf(0);
        log("DEBUG: getRandomHearingProfile - Only one valid SERVER/USER profile available: '" + chosen +
            "'");
    }
    else
    {
        // nextInt(n) gives a value from 0 to n-1, so with 3 candidates drawn is 0, 1 or 2.
        const int drawn = platform::threadRandom().nextInt(numCandidates);
        chosen = pathOf(drawn);
        log("DEBUG: getRandomHearingProfile - Selected random SERVER/USER profile at index " +
            juce::String(drawn) + " of " + juce::String(numCandidates) + ": '" + chosen + "'");
    }

    setRandomHearingProfile(chosen);
    return chosen;
}

juce::String AppState::getRandomFactoryHearingProfile() const
{
    const juce::ScopedLock lock(stateLock);
    if (getProfilesNode().getNumChildren() == 0)
    {
        log("DEBUG: getRandomFactoryHearingProfile - No profiles available");
        return {};
    }

    const auto candidates = getFactoryCandidates();
    log("DEBUG: getRandomFactoryHearingProfile - Found " + juce::String(candidates.size()) +
        " factory profiles (7-12)");
    if (candidates.isEmpty())
    {
        log("DEBUG: getRandomFactoryHearingProfile - No factory profiles available");
        return {};
    }

    // A fresh generator seeded with the time: two calls within one millisecond pick the same profile.
    juce::Random generator(juce::Time::currentTimeMillis());
    // Gives a position from 0 to size-1 in the candidates array.
    const int index = generator.nextInt(candidates.size());

    log("DEBUG: getRandomFactoryHearingProfile - Available profiles:");
    for (int i = 0; i < candidates.size(); ++i)
        log("  " + juce::String(i) + ": '" + textOf(candidates[i], AppStateIds::profilePath) + "'" +
            (i == index ? " (SELECTED)" : ""));

    const auto chosen = textOf(candidates[index], AppStateIds::profilePath);
    log("DEBUG: getRandomFactoryHearingProfile - Selected random profile at index " + juce::String(index) +
        ": '" + chosen + "'");
    return chosen;
}

juce::String AppState::getDefaultFactoryHearingProfile() const
{
    const juce::ScopedLock lock(stateLock);
    if (getProfilesNode().getNumChildren() == 0)
    {
        log("DEBUG: getDefaultFactoryHearingProfile - No profiles available");
        return {};
    }

    const auto candidates = getFactoryCandidates();
    log("DEBUG: getDefaultFactoryHearingProfile - Found " + juce::String(candidates.size()) +
        " factory profiles (7-12)");
    if (candidates.isEmpty())
    {
        log("DEBUG: getDefaultFactoryHearingProfile - No factory profiles available");
        return {};
    }

    for (const auto& candidate : candidates)
    {
        const auto path = textOf(candidate, AppStateIds::profilePath);
        // The match is case-insensitive and the first candidate in index order wins. With
        // candidates "…h_factory_07" and "…h_factory_10", the second is returned; with no match,
        // the first candidate is returned.
        if (path.containsIgnoreCase("h_factory_10"))
        {
            log("DEBUG: getDefaultFactoryHearingProfile - Selected profile 10: '" + path + "'");
            return path;
        }
    }

    const auto first = textOf(candidates.getFirst(), AppStateIds::profilePath);
    log("DEBUG: getDefaultFactoryHearingProfile - Profile 10 not found, using: '" + first + "'");
    return first;
}

void AppState::updateProfileSelections()
{
    const juce::ScopedLock lock(stateLock);
    const juce::String prefix = "DEBUG: updateProfileSelections - ";
    const int total = getProfilesNode().getNumChildren();
    log(prefix + "Starting profile selection update with " + juce::String(total) + " profiles available");
    if (total == 0)
    {
        log(prefix + "No profiles available, skipping selection");
        return;
    }

    // These two calls record newestProfile and randomProfile whatever the mode;
    // updateActiveProfileFromMode below runs the search or the draw for the current mode again.
    const auto newest = findNewestHearingProfile();
    log(prefix + "Found newest hearing profile: '" + newest + "'");

    const auto random = getRandomHearingProfile();
    log(prefix + "Selected random hearing profile: '" + random + "'");

    // Sets the factory profile before profile 2, and setActiveHearingProfile2 also overwrites
    // randomProfile.
    auto useFactoryProfile = [&](const juce::String& factoryId)
    {
        setFactoryHearingProfile(factoryId);
        log(prefix + "Set factory profile in state: '" + factoryId + "'");
        setActiveHearingProfile2(factoryId);
        log(prefix + "Set factory profile as second active profile: '" + factoryId + "'");
    };

    const auto factory = getRandomFactoryHearingProfile();
    if (factory.isNotEmpty())
    {
        log(prefix + "Selected random factory profile: '" + factory + "'");
        useFactoryProfile(factory);
    }
    else
    {
        // Only the file's existence is checked; the fallback id is stored whether or not it is in
        // the loaded list.
        const auto fallbackFile =
            HearingProfileUtilities::getSharedDataDirectory().getChildFile(fallbackFactoryProfileFile);
        if (fallbackFile.existsAsFile())
        {
            log(prefix + "Falling back to default factory profile: " + fallbackFile.getFullPathName());
            useFactoryProfile(fallbackFactoryProfileId);
        }
        else
        {
            log(prefix + "Factory profile not found at: " + fallbackFile.getFullPathName());
        }
    }

    log(prefix + "Updating active profile based on current mode");
    // When a factory candidate exists, this step sets the factory profile and profile 2 again,
    // replacing what was set above.
    updateActiveProfileFromMode();
}

void AppState::updateActiveProfileFromMode()
{
    const juce::ScopedLock lock(stateLock);
    const juce::String prefix = "DEBUG: updateActiveProfileFromMode - ";
    const int mode = getProfileMode();
    log(prefix + "Current profile mode: " + juce::String(mode) + " (" + modeName(mode) + " mode)");

    juce::String profile1;
    if (mode == 0)
    {
        profile1 = findNewestHearingProfile();
        log(prefix + (profile1.isNotEmpty()
                          ? "Setting active profile 1 to newest SERVER/USER profile: '" + profile1 + "'"
                          : juce::String("No SERVER/USER profiles found for newest profile")));
    }
    else
    {
        profile1 = getRandomHearingProfile();
        log(prefix + (profile1.isNotEmpty()
                          ? "Setting active profile 1 to random SERVER/USER profile: '" + profile1 + "'"
                          : juce::String("No SERVER/USER profiles found for random profile")));
    }

    if (profile1.isEmpty())
    {
        // Falls back to the stored factory profile. Such an id normally contains "Factory", so
        // setActiveHearingProfile1 then leaves newestProfile unchanged.
        profile1 = getFactoryHearingProfile();
        log(prefix + "No SERVER/USER profiles found, using factory profile for profile 1: '" + profile1 +
            "'");
    }

    if (profile1.isEmpty())
    {
        log("WARNING: updateActiveProfileFromMode - No hearing profiles available for profile 1");
    }
    else
    {
        log(prefix + "Setting active profile 1 to: '" + profile1 + "'");
        setActiveHearingProfile1(profile1);
    }

    juce::String factory;
    // Mode 0 takes the fixed default factory profile, so repeated updates keep profile 2 stable;
    // other modes draw again on each call.
    if (mode == 0)
    {
        factory = getDefaultFactoryHearingProfile();
        log(prefix + "Using default factory profile (10)");
    }
    else
    {
        factory = getRandomFactoryHearingProfile();
        log(prefix + "Using random factory profile");
    }

    if (factory.isNotEmpty())
    {
        log(prefix + "Setting factory profile to: '" + factory + "'");
        setFactoryHearingProfile(factory);
        log(prefix + "Setting active profile 2 to factory profile: '" + factory + "'");
        setActiveHearingProfile2(factory);
    }
    else
    {
        log(prefix + "No factory profile available for profile 2");
    }

    log(prefix + "Final profile state:");
    log("  - Active Profile 1: '" + getActiveHearingProfile1() + "'");
    log("  - Active Profile 2: '" + getActiveHearingProfile2() + "'");
    log("  - Newest Profile: '" + getRootText(AppStateIds::newestProfile) + "'");
    log("  - Random Profile: '" + getRootText(AppStateIds::randomProfile) + "'");
    log("  - Factory Profile: '" + getFactoryHearingProfile() + "'");
}

void AppState::setProfileMode(int mode)
{
    const juce::ScopedLock lock(stateLock);
    setUiProperty(AppStateIds::profileMode, mode);
    log("Profile mode set to: " + juce::String(mode) + " (" + modeName(mode) + ")");

    // Sets profile 2 immediately, then updateActiveProfileFromMode picks it again; in random mode
    // that means a second draw, which can replace the first.
    const auto factory = mode != 0 ? getRandomFactoryHearingProfile() : getDefaultFactoryHearingProfile();
    if (factory.isNotEmpty())
    {
        setFactoryHearingProfile(factory);
        setActiveHearingProfile2(factory);
        log("Factory profile updated to: '" + factory + "'");
    }

    updateActiveProfileFromMode();
}

const HearingProfileData& AppState::ProfileChoice::getData() const
{
    // A function-local static, so a choice without data still returns a reference that stays valid
    // for the life of the program.
    static const HearingProfileData none;
    return data != nullptr ? *data : none;
}

void AppState::readProfile1(ProfileChoice& choice, ProfileReading reading) const
{
    // Data and drive are read only when asked for and only for a non-empty profile 1; otherwise
    // data stays null and getData yields the empty record.
    if (reading == ProfileReading::withProfile1Data && choice.profile1.isNotEmpty())
    {
        choice.data = getHearingProfileRecord(choice.profile1);
        choice.drive = getProfileDriveValue(choice.profile1);
    }
}

AppState::ProfileChoice AppState::getActiveProfiles(ProfileReading reading) const
{
    const juce::ScopedLock lock(stateLock);
    ProfileChoice choice;
    choice.profile1 = getActiveHearingProfile1();
    choice.profile2 = getActiveHearingProfile2();
    choice.mode = getProfileMode();
    readProfile1(choice, reading);
    return choice;
}

AppState::ProfileChoice AppState::chooseActiveProfiles(ProfileReading reading)
{
    const juce::ScopedLock lock(stateLock);
    // Holding the lock across the refresh and the read keeps the returned choice matching the
    // selections just made.
    updateActiveProfileFromMode();
    return getActiveProfiles(reading);
}

AppState::ProfileChoice AppState::readHearingProfile(const juce::String& profileId) const
{
    const juce::ScopedLock lock(stateLock);
    ProfileChoice choice;
    choice.profile1 = profileId;
    choice.mode = getProfileMode();
    // Read even for an empty id, as getHearingProfileData answers it (no record: the default one).
    choice.data = getHearingProfileRecord(profileId);
    choice.drive = getProfileDriveValue(profileId);
    return choice;
}

AppState::ProfileChoice AppState::chooseNewestHearingProfile()
{
    const juce::ScopedLock lock(stateLock);
    ProfileChoice choice;
    // Records newestProfile but leaves the active profiles untouched; profile2 stays empty in this
    // choice.
    choice.profile1 = findNewestHearingProfile();
    choice.mode = getProfileMode();
    readProfile1(choice, ProfileReading::withProfile1Data);
    return choice;
}
