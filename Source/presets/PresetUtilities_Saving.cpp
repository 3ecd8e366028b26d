#include "presets/PresetUtilities.h"

#include "app/AppConstants.h"
#include "platform/PlatformPaths.h"
#include "platform/TextFileReplacement.h"
#include "presets/PresetFormatConverter.h"

#include <memory>

namespace
{
// Signals the waiting caller exactly once, whichever way the writer leaves.
struct SignalOnExit
{
    juce::WaitableEvent* event;
    ~SignalOnExit()
    {
        if (event != nullptr)
            event->signal();
    }
};

// What the caller and the writer thread share; owned by both, so neither outlives it.
struct SaveOutcome
{
    juce::WaitableEvent done;
    juce::String path;
};
} // namespace

juce::File PresetUtilities::getAutoPresetFolder()
{
    const auto folder = platform::resolveProgramPath(AppConstants::autoPresetPath);
    platform::createFolderTree(folder);
    return folder;
}

juce::File PresetUtilities::getAutoPresetFile(const juce::String& presetName)
{
    // Only names the file: the save creates the folder.
    return platform::resolveProgramPath(AppConstants::autoPresetPath)
        .getChildFile(platform::makeSafeFileName(presetName) + AppConstants::presetFileExtension);
}

juce::String PresetUtilities::savePresetFile(const PresetParameters& parameters,
                                             const juce::String& presetName, const juce::File& outputFile,
                                             const juce::String& notes, const juce::String& tags,
                                             const juce::String& typeId)
{
    const auto target = outputFile.getFullPathName().isEmpty() ? getAutoPresetFile(presetName) : outputFile;

    auto outcome = std::make_shared<SaveOutcome>();
    SaveTask task;
    task.completion = &outcome->done;
    task.result = &outcome->path;
    task.parameters = parameters;
    task.presetName = presetName;
    task.outputPath = target.getFullPathName();
    task.notes = notes;
    task.tags = tags;
    task.typeId = typeId;
    task.isFullPreset = typeId == "full";

    const auto runTask = [task, outcome]
    {
        try
        {
            writePresetFile(task);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog("Failed to save preset: " + task.outputPath + " (" + e.what() + ")");
        }
    };

    if (juce::Thread::launch(runTask))
    {
        outcome->done.wait(-1); // the writer signals on every path
    }
    else
    {
        // Without a writer thread nothing would ever signal: write here instead of waiting forever.
        juce::Logger::writeToLog(
            "WARNING: Could not start the preset writer thread, saving on the calling thread");
        runTask();
    }
    return outcome->path;
}

void PresetUtilities::writePresetFile(const SaveTask& task)
{
    const SignalOnExit signalOnExit{task.completion};

    const auto outputFile = task.outputPath.isEmpty() ? juce::File() : juce::File(task.outputPath);
    const auto folder = outputFile.getParentDirectory();
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory())
    {
        // Another saver may create the folder at the same moment: only a folder that is still missing
        // afterwards is a failure.
        if (folder.getFullPathName().isEmpty() || !platform::createFolderTree(folder))
        {
            juce::Logger::writeToLog("Failed to create directory: " + folder.getFullPathName());
            return;
        }
    }

    // Composed presets carry bracket keys; files always get the parenthesis form.
    const auto text = PresetFormatConverter::generatePresetContent(
        PresetFormatConverter::convertParameterKeys(task.parameters), task.notes, task.tags,
        task.isFullPreset ? juce::String("full") : task.typeId);

    // The old file is replaced only once the new text is safely on disk.
    switch (platform::replaceFileWithText(outputFile, text))
    {
        case platform::ReplaceOutcome::written:
            juce::Logger::writeToLog("Preset saved successfully: " + task.outputPath);
            if (task.result != nullptr)
                *task.result = outputFile.getFullPathName();
            break;
        case platform::ReplaceOutcome::cannotOpen:
            juce::Logger::writeToLog("Failed to create output stream for: " + task.outputPath);
            break;
        case platform::ReplaceOutcome::writeFailed:
        case platform::ReplaceOutcome::cannotReplace:
            juce::Logger::writeToLog("Failed to save preset: " + task.outputPath);
            break;
    }
}

void PresetUtilities::loadConvolutionDefaults(PresetParameters& defaults)
{
    if (!defaults.empty())
        return;
    // The default text holds data lines only; read them with the file reader's rules.
    defaults = PresetFormatConverter::parsePresetContent("data:\n" +
                                                         PresetFormatConverter::getDefaultConvolutionYaml());
}
