// "warning_states.json": whether the Preset Generator notice has been shown to this user.
#include "ui/MainComponent.h"

#include "app/CompanionDataFolder.h"
#include "platform/BoundedJson.h"
#include "platform/RegularFileReader.h"
#include "platform/TextFileReplacement.h"

namespace
{
const juce::Identifier alertShownKey{"hasShownPresetGeneratorAlert"};

void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}
} // namespace

// An empty File stands for "no per-user folder", and both callers check for it before touching the
// disk.
juce::File MainComponent::getWarningStatesFile()
{
    const auto folder = CompanionDataFolder::get();
    return folder == juce::File() ? juce::File() : folder.getChildFile("warning_states.json");
}

void MainComponent::loadWarningStates()
{
    const auto file = getWarningStatesFile();
    // With no file, hasShownPresetGeneratorAlert keeps its current value.
    if (file == juce::File() || !file.existsAsFile())
    {
        log("No saved warning states found");
        return;
    }

    // A few dozen bytes when we wrote it; anything else is not ours to read whole.
    const auto read = platform::readRegularFile(file, 64 * 1024);
    if (!read.succeeded())
    {
        log("Cannot read warning states: " + file.getFullPathName() + ": " + read.reason);
        return;
    }

    const auto parsed = platform::parseBoundedJson(read.asText());
    // Null when the text is not a JSON object, for example an array, a bare value or unparsable
    // text.
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
    {
        log("Failed to parse warning states data");
        return;
    }

    // A file without the key leaves the flag unchanged.
    if (object->hasProperty(alertShownKey))
    {
        hasShownPresetGeneratorAlert = (bool) object->getProperty(alertShownKey);
        log("Loaded hasShownPresetGeneratorAlert: " +
            juce::String(hasShownPresetGeneratorAlert ? "true" : "false"));
    }
}

void MainComponent::saveWarningStates()
{
    bool saved = false;

    // Without a per-user folder nothing is written (never at a file-system root).
    if (const auto file = getWarningStatesFile(); file != juce::File())
    {
        const auto folder = file.getParentDirectory();
        if (!folder.exists())
            folder.createDirectory();

        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty(alertShownKey, hasShownPresetGeneratorAlert);
        // CRLF is first folded to LF, then every LF becomes CRLF. A mixed "a\r\nb\nc" becomes
        // "a\r\nb\r\nc", with no doubled CR.
        const auto text =
            juce::JSON::toString(juce::var(object.release())).replace("\r\n", "\n").replace("\n", "\r\n");

        // Counts as saved only when the outcome is written. The file is created with owner-only
        // access.
        saved = platform::replaceFileWithText(file, text, platform::FileAccess::ownerOnly) ==
                platform::ReplaceOutcome::written;
    }

    log(saved ? "Warning states saved successfully" : "Failed to save warning states");
}
