#pragma once

#include "platform/FileIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <unordered_map>

// What the last profile scan learnt from each file: the node made from it and every line its analysis
// logged, with the file's stamp and the version of the analysis's inputs (the preset store and the
// reference curve) it used. The next scan takes an entry again, logging its lines again, for a file
// whose stamp and inputs are unchanged, instead of reading and analysing the file anew. Used with
// AppState's lock held.
class ProfileScanCache
{
public:
    struct Entry
    {
        platform::FileStamp stamp;
        std::uint64_t inputsVersion = 0;
        juce::ValueTree node;
        juce::StringArray loggedLines;
    };
    using Entries = std::unordered_map<juce::String, Entry>; // by full path

    // The entry for the file when neither its stamp nor the inputs changed, else null.
    const Entry* find(const juce::String& fullPath, const platform::FileStamp& stamp,
                      std::uint64_t inputsVersion) const
    {
        const auto found = entries.find(fullPath);
        if (found == entries.end() || found->second.stamp != stamp ||
            found->second.inputsVersion != inputsVersion)
            return nullptr;
        return &found->second;
    }

    // The entries of the latest scan replace all others: files no longer found are forgotten.
    void replace(Entries latest) { entries = std::move(latest); }
    void clear() { entries.clear(); }

private:
    Entries entries;
};
