#pragma once

#include "hearing/HearingProfileData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What AppState's profile lookups need to know about the "PROFILE" nodes, read from the nodes once per
// version of the list instead of on every lookup: each node's texts and category flags, the lines the
// profile checks log for it, its record, the first node of each profile path, the factory candidates,
// and what each profile-id search found. Used with AppState's lock held.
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
        juce::String newestCheckLine; // logged for this node by the newest-profile search
        juce::String randomCheckLine; // logged for this node by the random-profile choice
    };

    // What a search for a profile id found: the lines it logged and the matching nodes of each rule, before
    // the choice between them (which may draw a random number and is made anew each time).
    struct Search
    {
        juce::StringArray lines;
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

    // The first node whose "profile_path" is exactly the text, or -1.
    int findPath(const juce::String& path) const;

    // The search for a non-empty id in a non-empty list, made once per version of the list.
    const Search& search(const juce::String& profileId);

    // The record rebuilt from a node's "profile_data" (profilePath as stored, no drive report), or null
    // when the node has none; made once per version of the list.
    std::shared_ptr<const HearingProfileData> getRecord(int index);

private:
    Search makeSearch(const juce::String& profileId) const;

    std::uint64_t version = 0;
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<const HearingProfileData>> records;
    std::vector<bool> recordMade;
    std::vector<int> factoryCandidates;
    std::unordered_map<juce::String, int> firstOfPath;
    std::map<juce::String, Search> searches;
};
