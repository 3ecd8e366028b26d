#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// A stand-in "curl" program put first on PATH for its lifetime. Each call records its arguments (one
// per line), the content and mode of any "-H @file" header file and "-d @file" body, then writes the
// canned answer to the "-o" file (or to stdout without one), prints the canned HTTP status for "-w",
// and exits with the canned code. Calls are numbered from 1.
class FakeCurl
{
public:
    explicit FakeCurl(const juce::File& folder);
    ~FakeCurl();
    FakeCurl(const FakeCurl&) = delete;
    FakeCurl& operator=(const FakeCurl&) = delete;

    void answerWith(const juce::String& text); // no answer written until set
    void writeNoAnswer();
    void exitWith(int code);
    void statusWith(int httpStatus);
    void delayEachCallBy(double seconds);

    int calls() const;
    juce::StringArray arguments(int call) const;
    juce::String headerFileText(int call) const;
    juce::String headerFileMode(int call) const; // octal text, e.g. "600"; empty when none
    juce::String bodyText(int call) const;
    juce::String bodyMode(int call) const;

private:
    juce::String record(const juce::String& name, int call) const;

    juce::File folder;
    juce::String previousPath;
};
} // namespace testsupport
