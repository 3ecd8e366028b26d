#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
// The files of one kind of exchange file in the private temporary folder: the kind's own name and the
// files of its request runs ("login_payload.json", "login_payload-<pid>-<n>.json").
juce::Array<juce::File> exchangeFilesOfKind(const juce::String& kindName);
} // namespace testsupport
