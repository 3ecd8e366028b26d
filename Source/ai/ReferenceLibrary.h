#pragma once

#include <juce_core/juce_core.h>
#include <map>

namespace testsupport
{
struct ReferenceLibraryAccess;
}

// A set of reference documents: title to text, in the order they were loaded. A plain value; the
// compiled-in set is held by AIReferenceManager, tests build their own from JSON text.
class ReferenceLibrary
{
public:
    ReferenceLibrary() = default;

    // Reads a JSON object whose member names are titles and whose values are the texts (converted to
    // text), in the order of the JSON text. Anything else gives an empty library. Logs what it loads.
    static ReferenceLibrary fromJson(const juce::String& jsonText);

    int size() const noexcept { return (int) referenceContents.size(); }
    bool isEmpty() const noexcept { return referenceContents.empty(); }

    // Ascending, case-sensitive code-point order: upper case before lower case, digits before letters.
    juce::StringArray getTitlesInTitleOrder() const;
    juce::String getText(const juce::String& title) const;

    // The reference section of a prompt: a heading naming the query, then the first manual (the first
    // title, in title order, containing "Manual" or "manual"), then every other document in title
    // order. The query selects nothing; it only appears in the heading. Logs a summary.
    juce::String buildSection(const juce::String& query) const;

private:
    // Tests read the titles in their load order through this friend (tests/support).
    friend struct testsupport::ReferenceLibraryAccess;

    std::map<int, juce::String> referenceContents;     // load index to text
    std::map<juce::String, int> referenceIndexByTitle; // title to load index, iterated in title order
};
