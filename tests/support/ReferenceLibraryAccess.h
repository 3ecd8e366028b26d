#pragma once

#include "ai/ReferenceLibrary.h"

#include <vector>

namespace testsupport
{
// The library's titles in the order they were loaded (the order of the JSON text).
struct ReferenceLibraryAccess
{
    static juce::StringArray titlesInLoadOrder(const ReferenceLibrary& library)
    {
        std::vector<juce::String> byIndex(library.referenceContents.size());
        for (const auto& [title, index] : library.referenceIndexByTitle)
            if (index >= 0 && index < (int) byIndex.size())
                byIndex[(size_t) index] = title;

        juce::StringArray titles;
        for (const auto& title : byIndex)
            titles.add(title);
        return titles;
    }
};
} // namespace testsupport
