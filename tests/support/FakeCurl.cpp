/*
 * Drives the fake curl through files in <folder>/calls. The setters write the canned answer, exit
 * code, status and delay there before a call, and the readers load what the script recorded for a
 * call, keyed by the number in the shared count file. The constructor installs the script, sets
 * exit 0 and status 200, and puts the folder first on PATH. The destructor restores PATH and
 * deletes the folder, so the object must outlive every call it serves.
 */
#include "support/FakeCurl.h"
#include "support/FakeCurlProgram.h"

#include <cstdlib>

namespace testsupport
{

FakeCurl::FakeCurl(const juce::File& folderToUse) : folder(folderToUse)
{
    folder.getChildFile("calls").createDirectory();
    installFakeCurlProgram(folder);
    // These defaults exist before any call, because the script's last line reads the exit file on
    // every run.
    exitWith(0);
    statusWith(200);

    const char* path = std::getenv("PATH");
    previousPath = path != nullptr ? juce::String(path) : juce::String();
    ::setenv("PATH", (folder.getFullPathName() + pathListSeparator + previousPath).toRawUTF8(), 1);
}

FakeCurl::~FakeCurl()
{
    ::setenv("PATH", previousPath.toRawUTF8(), 1);
    folder.deleteRecursively();
}

void FakeCurl::answerWith(const juce::String& text)
{
    folder.getChildFile("calls/answer").replaceWithText(text, false, false, "\n");
}

void FakeCurl::writeNoAnswer()
{
    folder.getChildFile("calls/answer").deleteFile();
}

void FakeCurl::exitWith(int code)
{
    folder.getChildFile("calls/exit").replaceWithText(juce::String(code));
}

void FakeCurl::statusWith(int httpStatus)
{
    folder.getChildFile("calls/status").replaceWithText(juce::String(httpStatus));
}

void FakeCurl::delayEachCallBy(double seconds)
{
    folder.getChildFile("calls/delay").replaceWithText(juce::String(seconds, 3));
}

// Zero before the first call: the count file does not exist yet, and an empty string reads as 0.
int FakeCurl::calls() const
{
    return folder.getChildFile("calls/count").loadFileAsString().trim().getIntValue();
}

juce::String FakeCurl::record(const juce::String& name, int call) const
{
    return folder.getChildFile("calls/" + name + "." + juce::String(call)).loadFileAsString();
}

juce::StringArray FakeCurl::arguments(int call) const
{
    juce::StringArray lines;
    lines.addLines(record("args", call).trimCharactersAtEnd("\n"));
    return lines;
}

juce::String FakeCurl::headerFileText(int call) const
{
    return record("headers", call);
}

juce::String FakeCurl::headerFileMode(int call) const
{
    return record("headers-mode", call).trim();
}

juce::String FakeCurl::bodyText(int call) const
{
    return record("body", call);
}

juce::String FakeCurl::bodyMode(int call) const
{
    return record("body-mode", call).trim();
}
} // namespace testsupport
