#pragma once

#include "app/LogLineBlock.h"
#include "hearing/HearingProfileData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What AppState's profile lookups need to know about the "PROFILE" nodes, read from the nodes once per
// version of the list instead of on every lookup: each node's texts and category flags, its record, the
// nodes of each profile path and (lower-case) name, the factory candidates, what the newest-profile search
// and the random pick find with the lines they log, and what each profile-id search found. Used with
// AppState's lock held.
class ProfileListIndex
{
public:
    struct Entry
    {
        juce::ValueTree node;
        juce::String path, name, category;
        std::optional<std::string> foldedName; // the name in lower case, when it is all ASCII
        bool asciiPath = false;
        float drive = 0.0f;
        juce::int64 modificationTime = 0;
        bool user = false;
        bool factoryCandidate = false;
        bool excludedFromRandomPick = false;
    };

    // The newest-profile search over the whole list: its line per node and the newest server or user
    // profile (the first of the latest modification time).
    struct NewestSearch
    {
        LogLineBlock lines;
        int userProfiles = 0;
        juce::String path; // empty: none
        juce::int64 modificationTime = 0;
    };

    // The random pick's pool: its line per node and the server or user profiles it draws from, in list
    // order (the draw itself is made anew each time).
    struct RandomPool
    {
        LogLineBlock lines;
        std::vector<int> candidates;
        int excluded = 0; // the user profiles left out as 'REPLACE_ME'
    };

    // What a search for a profile id found: the lines it logged and the matching nodes of each rule, before
    // the choice between them (which may draw a random number and is made anew each time).
    struct Search
    {
        LogLineBlock lines;
        juce::String idCategory;
        int exactPath = -1;
        std::vector<int> exactNames;
        int prefix = -1;
        int contained = -1;
    };

    // Takes the nodes of the list again when its version is not the one the index was made from.
    void update(const juce::ValueTree& list, std::uint64_t version);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const std::vector<int>& getFactoryCandidates() const noexcept { return factoryCandidates; }
    const NewestSearch& getNewestSearch() const noexcept { return newestSearch; }
    const RandomPool& getRandomPool() const noexcept { return randomPool; }

    // The first node whose "profile_path" is exactly the text, or -1.
    int findPath(const juce::String& path) const;

    // The search for a non-empty id in a non-empty list, made once per version of the list.
    const Search& search(const juce::String& profileId);

    // The record rebuilt from a node's "profile_data" (profilePath as stored, no drive report), or null
    // when the node has none; made once per version of the list.
    std::shared_ptr<const HearingProfileData> getRecord(int index);

private:
    Search makeSearch(const juce::String& profileId) const;
    // Every node a search for an all-ASCII id with this non-empty lower-case base name can match (and
    // maybe some more), in list order, found without walking the whole list.
    std::vector<int> findSearchCandidates(const juce::String& profileId, const juce::String& searchText,
                                          const std::string& foldedBase) const;
    void indexNames();

    std::uint64_t version = 0;
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<const HearingProfileData>> records;
    std::vector<bool> recordMade;
    std::vector<int> factoryCandidates;
    NewestSearch newestSearch;
    RandomPool randomPool;

    // The nodes by path bytes, and by lower-case name; the lower-case names also end to end (each
    // followed by a zero byte) with where each starts, to find the names that contain a text in one pass.
    // Nodes whose path or name is not all ASCII go into every search's candidates instead.
    std::unordered_multimap<std::string_view, int> byPath;
    std::unordered_multimap<std::string_view, int> byFoldedName;
    std::string foldedNames;
    std::vector<std::size_t> foldedNameStarts;
    std::vector<int> foldedNameOwners;
    std::vector<std::size_t> foldedNameLengths; // each length once, ascending
    std::vector<int> alwaysSearched;

    std::map<juce::String, Search> searches;
};
