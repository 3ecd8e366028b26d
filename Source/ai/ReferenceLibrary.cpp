/*
 * Loads reference documents from one JSON object that maps titles to text, and builds the
 * reference section sent with a query. fromJson gives each member an index in object order, then
 * stores the text under that index and the index under the title, so every lookup by title goes
 * through both maps. buildSection puts the first manual-like title first, then every other
 * document, and logs a size summary.
 */
#include "ai/ReferenceLibrary.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Matches "Manual" or "manual" anywhere in the title; other casings such as "MANUAL" do not count.
bool isManualTitle(const juce::String& title)
{
    return title.contains("Manual") || title.contains("manual");
}
} // namespace

ReferenceLibrary ReferenceLibrary::fromJson(const juce::String& jsonText)
{
    ReferenceLibrary library;
    const auto parsed = juce::JSON::parse(jsonText);
    auto* object = parsed.getDynamicObject();
    // Text that is not a JSON object yields an empty library, so later lookups simply find
    // nothing.
    if (object == nullptr)
    {
        log("AIReferenceManager: Failed to parse reference JSON");
        return library;
    }

    // Indices follow the parsed object's member order, starting at 0.
    int index = 0;
    for (const auto& member : object->getProperties())
    {
        const auto title = member.name.toString();
        const auto text = member.value.toString();
        library.referenceContents[index] = text;
        library.referenceIndexByTitle[title] = index;
        log("AIReferenceManager: Loaded reference: " + title + " (" + juce::String(text.length()) +
            " chars)");
        ++index;
    }

    log("AIReferenceManager: Successfully loaded " + juce::String(library.size()) +
        " reference materials from JSON");
    return library;
}

juce::StringArray ReferenceLibrary::getTitlesInTitleOrder() const
{
    juce::StringArray titles;
    for (const auto& entry : referenceIndexByTitle)
        titles.add(entry.first);
    return titles;
}

// Looks up title to index, then index to text; a miss at either step returns an empty string.
juce::String ReferenceLibrary::getText(const juce::String& title) const
{
    const auto found = referenceIndexByTitle.find(title);
    if (found == referenceIndexByTitle.end())
        return {};
    const auto text = referenceContents.find(found->second);
    return text != referenceContents.end() ? text->second : juce::String();
}

// The query only labels the heading and the log; every document is included whatever it asks.
juce::String ReferenceLibrary::buildSection(const juce::String& query) const
{
    juce::String section = "# Search Results for: " + query + "\n\n";
    juce::StringArray added;

    // Only the first manual-like title, in the map's order, is put first and marked (MANUAL). Any
    // other manual titles follow later, unmarked.
    for (const auto& entry : referenceIndexByTitle)
    {
        if (isManualTitle(entry.first))
        {
            section << "## Reference: " << entry.first << " (MANUAL)\n\n" << getText(entry.first) << "\n\n";
            added.add(entry.first);
            break;
        }
    }

    for (const auto& entry : referenceIndexByTitle)
    {
        if (added.contains(entry.first))
            continue;
        section << "## Reference: " << entry.first << "\n\n" << getText(entry.first) << "\n\n";
        added.add(entry.first);
    }

    // A query longer than 30 characters is logged as its first 30 plus "...". The total reports
    // the document text separately from the full section, which adds the headings.
    const auto shownQuery = query.length() > 30 ? query.substring(0, 30) + "..." : query;
    juce::String summary = "AIReferenceManager: Reference summary for '" + shownQuery + "':\n";
    int contentLength = 0;
    for (const auto& title : added)
    {
        const int length = getText(title).length();
        contentLength += length;
        summary << "  - " << title << ": " << length << " chars\n";
    }
    summary << "Total: " << added.size() << " references, " << contentLength
            << " chars in reference content, " << section.length() << " chars including formatting";
    log(summary);

    return section;
}
