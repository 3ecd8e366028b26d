#pragma once

#include "ai/ReferenceLibrary.h"

#include <juce_core/juce_core.h>

// The compiled-in reference documents that every AI prompt carries. Loaded once per run, on the first
// use, whichever thread that is; read-only afterwards.
class AIReferenceManager
{
public:
    // Loads the documents unless they are loaded already. Safe to call from several threads at once.
    static void initialize();

    // The loaded documents (loading them first when needed).
    static const ReferenceLibrary& getLibrary();

    // The reference section for a prompt: every document, the manual first (see ReferenceLibrary).
    static juce::String searchReferences(const juce::String& query);

    // The "References" folder beside the executable, else the executable's folder. Only named in the
    // system context; nothing is read from it.
    static juce::File getReferencesDirectory();

    AIReferenceManager() = delete;
};
