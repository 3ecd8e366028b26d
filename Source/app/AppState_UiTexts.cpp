/*
 * Keeps text and flag values for the user interface as properties of the UI state, reading and
 * writing each one under stateLock. Each typed setter and getter pair forwards one identifier to
 * setUiProperty or getUiProperty, and the getter turns the stored var back into a String or bool.
 * reportStatus writes a message to the log and then stores it as the status-callback text. It
 * stores it at once on the message thread and posts the store from any other thread.
 */
#include "app/AppState.h"

void AppState::setUiProperty(const juce::Identifier& property, const juce::var& value)
{
    // A ScopedLock takes a CriticalSection, which is re-entrant, so a thread that already holds
    // stateLock can still call this.
    const juce::ScopedLock lock(stateLock);
    // With no undo manager, the change is not recorded for undo.
    getUiState().setProperty(property, value, nullptr);
}

juce::var AppState::getUiProperty(const juce::Identifier& property) const
{
    const juce::ScopedLock lock(stateLock);
    // A property that was never set comes back as a void var, which the typed getters below turn
    // into false or an empty string.
    return getUiState().getProperty(property);
}

void AppState::setLoggedIn(bool loggedIn)
{
    setUiProperty(AppStateIds::isLoggedIn, loggedIn);
}
bool AppState::isLoggedIn() const
{
    // Before setLoggedIn has been called, the void var converts to false.
    return (bool) getUiProperty(AppStateIds::isLoggedIn);
}

void AppState::setSelectedPresetText(const juce::String& text)
{
    setUiProperty(AppStateIds::selectedPresetText, text);
}
juce::String AppState::getSelectedPresetText() const
{
    // Before setSelectedPresetText has been called, toString of the void var gives an empty
    // string.
    return getUiProperty(AppStateIds::selectedPresetText).toString();
}

void AppState::setStatusCallback(const juce::String& text)
{
    setUiProperty(AppStateIds::statusCallback, text);
}
juce::String AppState::getStatusCallback() const
{
    return getUiProperty(AppStateIds::statusCallback).toString();
}

void AppState::setPresetGenerationStatus(const juce::String& text)
{
    setUiProperty(AppStateIds::presetGenerationStatus, text);
}
juce::String AppState::getPresetGenerationStatus() const
{
    return getUiProperty(AppStateIds::presetGenerationStatus).toString();
}

void AppState::setPresetAIChatOutput(const juce::String& text)
{
    setUiProperty(AppStateIds::presetAIChatOutput, text);
}
juce::String AppState::getPresetAIChatOutput() const
{
    return getUiProperty(AppStateIds::presetAIChatOutput).toString();
}

void AppState::setAIRenderOutput(const juce::String& text)
{
    setUiProperty(AppStateIds::aiRenderOutput, text);
}
juce::String AppState::getAIRenderOutput() const
{
    return getUiProperty(AppStateIds::aiRenderOutput).toString();
}

void AppState::setInstructionsText(const juce::String& text)
{
    setUiProperty(AppStateIds::instructionsText, text);
}
juce::String AppState::getInstructionsText() const
{
    return getUiProperty(AppStateIds::instructionsText).toString();
}

void AppState::setAIOutputText(const juce::String& text)
{
    setUiProperty(AppStateIds::aiOutputText, text);
}
juce::String AppState::getAIOutputText() const
{
    return getUiProperty(AppStateIds::aiOutputText).toString();
}

void AppState::setStatusText(const juce::String& text)
{
    setUiProperty(AppStateIds::statusText, text);
}
juce::String AppState::getStatusText() const
{
    return getUiProperty(AppStateIds::statusText).toString();
}

namespace
{
juce::String buildReport(const juce::String& message, const juce::String& source)
{
    // For example, source "Net" and message "timeout" give "Net: timeout", while an empty source
    // leaves the message alone.
    return source.isNotEmpty() ? source + ": " + message : message;
}
} // namespace

void AppState::reportStatus(const juce::String& message, const juce::String& source)
{
    const auto report = buildReport(message, source);
    // Every call writes to the log, on whichever thread it runs, before the store is chosen.
    juce::Logger::writeToLog(report);

    // The first check looks for a MessageManager without creating one, and the store goes in
    // directly only when the caller is on the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Storing directly means the status is already set when reportStatus returns.
        setStatusCallback(report);
        return;
    }

    // The state lives for the whole process, so the posted store may refer to it directly.
    juce::MessageManager::callAsync([this, message, source]
                                    { setStatusCallback(buildReport(message, source)); });
}
