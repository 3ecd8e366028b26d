// The profile and preferences answers.
#include "FuzzInput.h"
#include "account/ProfileAnswer.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both parsers read the same text; only a crash or sanitizer finding counts, and the results
    // are dropped.
    const auto text = answerText(data, size);
    (void) account::ProfileAnswer::parse(text);
    (void) account::PreferencesAnswer::parse(text);
    return 0;
}
