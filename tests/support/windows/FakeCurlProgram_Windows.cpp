#include "support/FakeCurlProgram.h"

namespace testsupport
{
// The program is built beside the tests (fake_curl/FakeCurlMain.cpp); Windows finds it as "curl".
void installFakeCurlProgram(const juce::File& folder)
{
    juce::File(KAVO_FAKE_CURL_PROGRAM).copyFileTo(folder.getChildFile("curl.exe"));
}
} // namespace testsupport
