/*
 * Caches lookups into the profile list ValueTree for one list version. update copies each node's
 * texts into entries and prebuilds the log lines and picks for the newest-user and random-pick
 * choices; indexNames then builds the path and folded-name indexes. search memoises, per id, the
 * result of makeSearch, which sorts nodes into exact path, exact name, prefix or containment
 * matches and logs each match. For all-ASCII ids, findSearchCandidates narrows the nodes to
 * classify through those indexes; other ids walk every node. getRecord turns a node's profileData
 * object into a HearingProfileData once and keeps it until the next rebuild.
 */
#include "app/ProfileListIndex.h"

#include "app/AppStateIds.h"
#include "app/LogText.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
// Searches are kept per id; a caller that asks for ever new ids should not grow the index without end.
constexpr size_t maxSearches = 256;

juce::String textOf(const juce::ValueTree& node, const juce::Identifier& property)
{
    return node.getProperty(property).toString();
}

// A node counts only in the Factory category, compared with exact case, and only when its path
// contains one of these six names in any case.
bool isFactoryCandidate(const juce::String& category, const juce::String& path)
{
    if (category != "Factory")
        return false;
    for (const auto* number :
         {"h_factory_07", "h_factory_08", "h_factory_09", "h_factory_10", "h_factory_11", "h_factory_12"})
        if (path.containsIgnoreCase(number))
            return true;
    return false;
}

// The text in lower case when it is all ASCII. Between two such texts the framework's case-blind
// comparisons (towupper in the C locale the process keeps) come down to folding A-Z, which lets a search
// compare them with plain byte operations; any other text goes the framework's way.
std::optional<std::string> foldAscii(const juce::String& text)
{
    // Example: "Anna B" folds to "anna b"; a name holding ë returns nothing, since ë is encoded in
    // bytes at or above 0x80.
    std::string folded(text.toRawUTF8());
    for (auto& c : folded)
    {
        if ((unsigned char) c >= 0x80)
            return std::nullopt;
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    }
    return folded;
}

bool isAscii(const juce::String& text)
{
    for (const auto* c = text.toRawUTF8(); *c != 0; ++c)
        if ((unsigned char) *c >= 0x80)
            return false;
    return true;
}

// The framework's equality, without decoding every character: equal bytes are equal texts, and two
// all-ASCII texts that differ in a byte differ; anything else is compared the framework's way.
bool sameText(const juce::String& a, bool aAscii, const juce::String& b, bool bAscii)
{
    // Equal bytes decide at once. If both sides are ASCII, differing bytes mean different texts,
    // so the slower framework comparison runs only when one side is not ASCII.
    if (std::strcmp(a.toRawUTF8(), b.toRawUTF8()) == 0)
        return true;
    return !(aAscii && bAscii) && a == b;
}

bool startsWith(const std::string& text, const std::string& start)
{
    // A text shorter than start compares unequal, so it never counts as starting with a longer
    // one.
    return text.compare(0, start.size(), start) == 0;
}

// Whether either name starts with the other, and whether either contains the other, ignoring case.
struct NameRelation
{
    bool prefix = false;
    bool contained = false;
};

NameRelation relate(const juce::String& baseName, const std::optional<std::string>& foldedBase,
                    const juce::String& name, const std::optional<std::string>& foldedName)
{
    NameRelation relation;
    // With both names folded, the same relations are computed on lower-case bytes. Example: base
    // "anna" and name "Anna Smith" is a prefix; "Hanna" only contains it.
    if (foldedBase.has_value() && foldedName.has_value())
    {
        const auto& base = *foldedBase;
        const auto& other = *foldedName;
        relation.prefix = startsWith(base, other) || startsWith(other, base);
        // contained is set only when neither name is a prefix of the other, so each node falls
        // into one class.
        relation.contained = !relation.prefix &&
                             (other.find(base) != std::string::npos || base.find(other) != std::string::npos);
        return relation;
    }
    relation.prefix = baseName.startsWithIgnoreCase(name) || name.startsWithIgnoreCase(baseName);
    relation.contained =
        !relation.prefix && (name.containsIgnoreCase(baseName) || baseName.containsIgnoreCase(name));
    return relation;
}

juce::Array<float> toFloatArray(const juce::var& value)
{
    juce::Array<float> result;
    // A value that is not an array gives an empty array; each element is converted through double
    // to float.
    if (const auto* array = value.getArray())
    {
        result.ensureStorageAllocated(array->size());
        for (const auto& element : *array)
            result.add((float) (double) element);
    }
    return result;
}
} // namespace

void ProfileListIndex::update(const juce::ValueTree& list, std::uint64_t listVersion)
{
    // Same version: every cache is kept, including built records and stored searches.
    if (listVersion == version)
        return;

    version = listVersion;
    entries.clear();
    factoryCandidates.clear();
    newestSearch = {};
    randomPool = {};
    searches.clear();

    const int count = list.getNumChildren();
    entries.reserve((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        Entry entry;
        entry.node = list.getChild(i);
        entry.path = textOf(entry.node, AppStateIds::profilePath);
        entry.name = textOf(entry.node, AppStateIds::name);
        entry.category = textOf(entry.node, AppStateIds::category);
        entry.foldedName = foldAscii(entry.name);
        entry.asciiPath = isAscii(entry.path);
        // Missing properties read as 0: the drive through var to double, the time through its
        // explicit default.
        entry.drive = (float) (double) entry.node.getProperty(AppStateIds::driveValue);
        entry.modificationTime = (juce::int64) entry.node.getProperty(AppStateIds::modificationTime, 0);
        // Only Server and User nodes take part in the newest-profile and random-pick choices.
        entry.user = entry.category == "Server" || entry.category == "User";
        entry.factoryCandidate = isFactoryCandidate(entry.category, entry.path);
        entry.excludedFromRandomPick = entry.name.equalsIgnoreCase("REPLACE_ME");

        // Built once per list version, so each later lookup can log these lines without formatting
        // them again.
        newestSearch.lines.add(LogText::join("DEBUG: Profile category check - Path: '", entry.path,
                                             "', Category: '", entry.category, "'"));
        randomPool.lines.add(LogText::join("DEBUG: Random profile check - Path: '", entry.path, "', Name: '",
                                           entry.name, "', Category: '", entry.category, "'"));
        if (entry.user)
        {
            ++newestSearch.userProfiles;
            // The first user node seeds the newest. A later one replaces it only with a strictly
            // later time, so a tie keeps the earlier node.
            if (newestSearch.path.isEmpty() || entry.modificationTime > newestSearch.modificationTime)
            {
                newestSearch.path = entry.path;
                newestSearch.modificationTime = entry.modificationTime;
            }
            // Names equal to REPLACE_ME, in any case, are counted but never offered for a random
            // pick.
            if (entry.excludedFromRandomPick)
                ++randomPool.excluded;
            else
                randomPool.candidates.push_back(i);
        }

        if (entry.factoryCandidate)
            factoryCandidates.push_back(i);
        entries.push_back(std::move(entry));
    }

    indexNames();
    // Records go back to null and unmade, so getRecord rebuilds each one on its first request.
    records.assign(entries.size(), nullptr);
    recordMade.assign(entries.size(), false);
}

void ProfileListIndex::indexNames()
{
    byPath.clear();
    byFoldedName.clear();
    foldedNames.clear();
    foldedNameStarts.clear();
    foldedNameOwners.clear();
    foldedNameLengths.clear();
    alwaysSearched.clear();

    byPath.reserve(entries.size());
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& entry = entries[(size_t) i];
        // A view into the entry's own text, valid until update rebuilds the entries.
        byPath.emplace(std::string_view(entry.path.toRawUTF8()), i);
        // Nodes with a non-ASCII path or name cannot be matched by bytes, so every indexed search
        // classifies them.
        if (!entry.asciiPath || !entry.foldedName.has_value())
        {
            alwaysSearched.push_back(i);
            continue;
        }
        // Names are stored back to back, each ended by a zero byte. foldedNameStarts is ascending,
        // which the owner lookup in findSearchCandidates relies on.
        foldedNameStarts.push_back(foldedNames.size());
        foldedNameOwners.push_back(i);
        foldedNames += *entry.foldedName;
        foldedNames += '\0';
        foldedNameLengths.push_back(entry.foldedName->size());
    }

    // Views into foldedNames, now that it no longer grows.
    byFoldedName.reserve(foldedNameOwners.size());
    for (size_t k = 0; k < foldedNameOwners.size(); ++k)
        byFoldedName.emplace(std::string_view(foldedNames.data() + foldedNameStarts[k], foldedNameLengths[k]),
                             foldedNameOwners[k]);

    // Once the map is built, the lengths become the distinct name lengths in ascending order;
    // these bound the substring probes.
    std::sort(foldedNameLengths.begin(), foldedNameLengths.end());
    foldedNameLengths.erase(std::unique(foldedNameLengths.begin(), foldedNameLengths.end()),
                            foldedNameLengths.end());
}

int ProfileListIndex::findPath(const juce::String& path) const
{
    // Returns the lowest index among equal paths, so a repeated path resolves to its earliest
    // node; -1 when none matches.
    int first = -1;
    const auto range = byPath.equal_range(std::string_view(path.toRawUTF8()));
    for (auto it = range.first; it != range.second; ++it)
        if (first < 0 || it->second < first)
            first = it->second;
    return first;
}

const ProfileListIndex::Search& ProfileListIndex::search(const juce::String& profileId)
{
    // Keyed by the raw id, so "a.csv" and "a" are separate entries even though they search the
    // same text.
    if (const auto found = searches.find(profileId); found != searches.end())
        return found->second;
    if (searches.size() >= maxSearches)
        searches.clear();
    return searches.emplace(profileId, makeSearch(profileId)).first->second;
}

ProfileListIndex::Search ProfileListIndex::makeSearch(const juce::String& profileId) const
{
    Search result;
    auto log = [&result](const juce::String& line) { result.lines.add(line); };
    log("Finding hearing profile in ValueTree for: " + profileId);

    // Example: "User/Anna.csv" becomes "User/Anna", which gives idCategory "User" and baseName
    // "Anna".
    auto searchText = profileId;
    if (searchText.endsWithIgnoreCase(".csv"))
    {
        searchText = searchText.dropLastCharacters(4);
        log("Removed .csv extension, using: " + searchText);
    }

    juce::String baseName = searchText;
    auto splitAt = [&](const juce::String& separator, const juce::String& form)
    {
        for (const auto* prefix : {"Server", "User", "Factory"})
        {
            // Only a known category followed by the separator sets idCategory; the base name is
            // taken after the last separator either way.
            if (searchText.startsWithIgnoreCase(juce::String(prefix) + separator))
            {
                result.idCategory = searchText.upToFirstOccurrenceOf(separator, false, false);
                log("Extracted category from " + form + " path: " + result.idCategory);
                break;
            }
        }
        baseName = searchText.fromLastOccurrenceOf(separator, false, false);
        log("Extracted base name from " + form + " path: " + baseName);
    };
    // A backslash is a separator only when the id holds no forward slash.
    if (searchText.contains("/"))
        splitAt("/", "forward slash");
    else if (searchText.contains("\\"))
        splitAt("\\", "backslash");

    // Every node lands in the first rule that applies; each rule's first node is all a later choice needs,
    // except for exact names, between which the choice may draw.
    const auto foldedBase = foldAscii(baseName);
    const bool asciiBase = foldedBase.has_value();
    const bool asciiId = isAscii(profileId);
    const bool asciiSearchText = isAscii(searchText);
    const auto classify = [&](int i)
    {
        const auto& entry = entries[(size_t) i];
        // The path is matched against the id both with and without its .csv ending.
        if (sameText(entry.path, entry.asciiPath, profileId, asciiId) ||
            sameText(entry.path, entry.asciiPath, searchText, asciiSearchText))
        {
            log("Found profile with exact path match: " + entry.path);
            // Every exact-path node is logged, but only the first is kept.
            if (result.exactPath < 0)
                result.exactPath = i;
        }
        else if (sameText(entry.name, entry.foldedName.has_value(), baseName, asciiBase))
        {
            log("Found profile with exact name match: " + entry.name);
            // An exact name in a category other than the id's is logged but not kept.
            if (result.idCategory.isEmpty() || entry.category.equalsIgnoreCase(result.idCategory))
                result.exactNames.push_back(i);
        }
        else if (const auto relation = relate(baseName, foldedBase, entry.name, entry.foldedName);
                 relation.prefix)
        {
            log("Found profile with partial name match: " + entry.name);
            if (result.prefix < 0)
                result.prefix = i;
        }
        else if (relation.contained)
        {
            log("Found profile with contains name match: " + entry.name);
            if (result.contained < 0)
                result.contained = i;
        }
    };

    // An all-ASCII id (its search text and base name are parts of it) is matched through the indexes of
    // paths and names; any other id, or an empty base name that every name starts with, walks the list.
    if (asciiId && asciiBase && !foldedBase->empty())
    {
        // Candidates come back sorted and without repeats, so nodes are classified in list order
        // as in the full walk, and the keep-first rules give the same answer.
        for (const auto i : findSearchCandidates(profileId, searchText, *foldedBase))
            classify(i);
    }
    else
    {
        // List order here too, so the first node kept in each class is the earliest one.
        for (int i = 0; i < (int) entries.size(); ++i)
            classify(i);
    }
    return result;
}

std::vector<int> ProfileListIndex::findSearchCandidates(const juce::String& profileId,
                                                        const juce::String& searchText,
                                                        const std::string& foldedBase) const
{
    // A node matches an ASCII id only through an equal path, or a name that (ignoring case) lies inside
    // the base name or holds it; nodes with other texts are compared the framework's way, so all are taken.
    std::vector<int> found = alwaysSearched;
    const auto addRange = [&found](const auto& range)
    {
        for (auto it = range.first; it != range.second; ++it)
            found.push_back(it->second);
    };

    // Exact-path candidates for both forms of the id, matched by bytes as sameText does for ASCII.
    addRange(byPath.equal_range(std::string_view(profileId.toRawUTF8())));
    addRange(byPath.equal_range(std::string_view(searchText.toRawUTF8())));

    const std::string_view base(foldedBase);
    // Names inside the base: each substring of the base whose length some folded name has is
    // looked up. Example: base "anna" with lengths {2, 4} probes "an", "nn", "na" and "anna".
    for (const auto length : foldedNameLengths)
    {
        // Lengths ascend, so the first one longer than the base ends the probes.
        if (length > base.size())
            break;
        // An empty folded name lies inside any base; a single probe with the empty view finds
        // every such node.
        const auto lastStart = length == 0 ? 0 : base.size() - length;
        for (size_t start = 0; start <= lastStart; ++start)
            addRange(byFoldedName.equal_range(base.substr(start, length)));
    }

    // The names holding the base: it has no zero byte, so no match runs from one name into the next.
    const std::boyer_moore_horspool_searcher holder(base.begin(), base.end());
    const auto namesBegin = foldedNames.begin();
    for (auto at = std::search(namesBegin, foldedNames.end(), holder); at != foldedNames.end();)
    {
        const auto offset = (std::size_t)(at - namesBegin);
        // The owner is the last name starting at or before the match: upper_bound finds the first
        // start past it, and one step back is the owner. Example: starts {0, 5, 12} and a match at
        // 7 give owner 1.
        const auto owner =
            (std::size_t)(std::upper_bound(foldedNameStarts.begin(), foldedNameStarts.end(), offset) -
                          foldedNameStarts.begin()) -
            1;
        found.push_back(foldedNameOwners[owner]);
        const auto next =
            owner + 1 < foldedNameStarts.size() ? foldedNameStarts[owner + 1] : foldedNames.size();
        // Searching resumes at the next name's start, so each name adds its owner at most once,
        // even when it holds the base twice.
        at = std::search(namesBegin + (std::ptrdiff_t) next, foldedNames.end(), holder);
    }

    // Sorting restores list order, and unique drops nodes reached by more than one route.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::shared_ptr<const HearingProfileData> ProfileListIndex::getRecord(int index)
{
    if (index < 0 || index >= (int) entries.size())
        return nullptr;
    // recordMade tells a record never built from one that came out null, so a node without profile
    // data is not reread on every call.
    if (recordMade[(size_t) index])
        return records[(size_t) index];
    recordMade[(size_t) index] = true;

    const auto& node = entries[(size_t) index].node;
    const auto* data = node.getProperty(AppStateIds::profileData).getDynamicObject();
    // With no profileData object the node stays marked as made and its record stays null until the
    // next rebuild.
    if (data == nullptr)
        return nullptr;

    auto number = [data](const juce::Identifier& key) { return (float) (double) data->getProperty(key); };
    // Built once per index and shared: every caller gets the same const object until update
    // rebuilds the list.
    auto profile = std::make_shared<HearingProfileData>();
    profile->name = entries[(size_t) index].name;
    profile->profilePath = entries[(size_t) index].path;
    profile->medianLossLowRange = number(AppStateIds::profileDataKeys::medianLossLowRange);
    profile->medianLossMidRange = number(AppStateIds::profileDataKeys::medianLossMidRange);
    profile->medianLossHighRange = number(AppStateIds::profileDataKeys::medianLossHighRange);
    profile->medianLossCriticalRange = number(AppStateIds::profileDataKeys::medianLossCriticalRange);
    profile->maxLoss = number(AppStateIds::profileDataKeys::maxLoss);
    profile->avgLoss = number(AppStateIds::profileDataKeys::avgLoss);
    profile->limiterCategory = (int) data->getProperty(AppStateIds::profileDataKeys::limiterCategory);
    profile->limiterCategoryDir =
        data->getProperty(AppStateIds::profileDataKeys::limiterCategoryDir).toString();
    // The drive comes from the node's own driveValue, read in update, not from profileData.
    profile->driveValue = entries[(size_t) index].drive;
    profile->freqReducedClean =
        toFloatArray(data->getProperty(AppStateIds::profileDataKeys::freqReducedClean));
    profile->rightResultsClean =
        toFloatArray(data->getProperty(AppStateIds::profileDataKeys::rightResultsClean));
    profile->leftResultsClean =
        toFloatArray(data->getProperty(AppStateIds::profileDataKeys::leftResultsClean));
    profile->leftHearingLossData =
        toFloatArray(data->getProperty(AppStateIds::profileDataKeys::leftHearingLossData));
    profile->rightHearingLossData =
        toFloatArray(data->getProperty(AppStateIds::profileDataKeys::rightHearingLossData));
    records[(size_t) index] = profile;
    return records[(size_t) index];
}
