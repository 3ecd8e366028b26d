#pragma once

#include <juce_core/juce_core.h>

// Folders of the operating system, as the program sees them on every platform.
namespace platform
{
// Common application-data folder: KAVO_PROGRAMDATA when set, else on Windows the shell's folder
// (C:\ProgramData), elsewhere $XDG_DATA_HOME, else ~/.local/share.
juce::File getCommonAppDataFolder();

// Per-user application-data folder: on Windows %APPDATA% (the shell's folder when unset), elsewhere
// $XDG_CONFIG_HOME, else ~/.config.
juce::File getUserAppDataFolder();

// The shared data folder the plug-in reads: <common folder>/Corvane/shared.
juce::File getSharedDataFolder();

// Maps a fixed Windows path such as "C:/ProgramData/Corvane/shared/..." (either separator, any
// letter case of the drive and folder) onto the common folder. Any other absolute path is returned
// with its separators normalised; a relative text or an unknown drive gives an invalid File.
juce::File resolveProgramPath(const juce::String& windowsStylePath);

// True when `candidate` is `folder` itself or lies below it (after resolving "." and "..").
bool isInsideFolder(const juce::File& candidate, const juce::File& folder);

// Creates the folder and its missing parents. A level that another thread or process creates at the
// same moment counts as created (juce::File::createDirectory reports that as a failure and stops).
// True when the folder exists afterwards.
bool createFolderTree(const juce::File& folder);

// The longest file name, in UTF-8 bytes, that the file systems we write accept.
constexpr size_t maxFileNameBytes = 255;

// `text` cut to at most `maxBytes` of UTF-8, never inside a character.
juce::String truncateToUtf8Bytes(const juce::String& text, size_t maxBytes);

// Turns an outside name (a server's test name, a typed description) into a legal single file-name
// component: no separator, no control character (line breaks and tabs become blanks), never empty,
// never "." or "..", never beginning with '~', never ending in a dot or blank, never a Windows device
// name ("CON", "NUL", "COM1"...), and at most maxSafeFileNameBytes of UTF-8, which leaves room for an
// extension.
constexpr size_t maxSafeFileNameBytes = maxFileNameBytes - 16;
juce::String makeSafeFileName(const juce::String& name);
} // namespace platform
