/*
 * Parses the compiled-in reference JSON into one ReferenceLibrary on first use and hands every
 * caller that same library, both for its titles and for the per-query reference section.
 * getReferencesDirectory only locates a folder beside the executable; nothing here reads files
 * from it.
 */
#include "ai/AIReferenceManager.h"

#include "ai/ReferenceDocumentsData.h"
#include "app/AppConstants.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Function-local static: the first caller loads, any concurrent caller waits for that load.
const ReferenceLibrary& loadedLibrary()
{
    // C++ runs this static initialiser once even when first calls come from several threads at the
    // same time; the lambda reads the embedded bytes as UTF-8.
    static const ReferenceLibrary library = []
    {
        log("AIReferenceManager: Initializing and loading reference materials from JSON...");
        const auto text =
            juce::String::fromUTF8(ReferenceDocumentsData::json, ReferenceDocumentsData::jsonSize);
        return ReferenceLibrary::fromJson(text);
    }();
    return library;
}
} // namespace

void AIReferenceManager::initialize()
{
    loadedLibrary();
}

const ReferenceLibrary& AIReferenceManager::getLibrary()
{
    return loadedLibrary();
}

juce::String AIReferenceManager::searchReferences(const juce::String& query)
{
    return loadedLibrary().buildSection(query);
}

juce::File AIReferenceManager::getReferencesDirectory()
{
    const auto executable = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    log("Executable file: " + executable.getFullPathName());

    const auto installation = executable.getParentDirectory();
    log("Installation directory: " + installation.getFullPathName());

    const auto references = installation.getChildFile(AppConstants::referencesFolderName);
    // Falls back to the executable's own folder when there is no References folder, so a folder is
    // returned on every path.
    if (references.isDirectory())
    {
        log("Found References directory in installation: " + references.getFullPathName());
        return references;
    }

    log("Using fallback directory for references: " + installation.getFullPathName());
    return installation;
}
