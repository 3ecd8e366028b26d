// The AI chat answer read as the agent reads it (its "response" text, "tool_call_result" and "usage"
// object), the usage endpoint's answer and the saved usage file, and the preset selections read from the
// answer.
#include "FuzzInput.h"
#include "ai/AIUsage.h"
#include "ai/ChatAnswer.h"
#include "ai/PresetAnswerReader.h"
#include "platform/BoundedJson.h"

#include <cmath>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = answerText(data, size);
    juce::var usageSeen;
    const auto answer = ChatAnswer::read(text, usageSeen);
    KAVO_FUZZ_CHECK(answer.succeeded || usageSeen.isVoid());

    AIUsage usage;
    if (usageSeen.isObject())
        usage.applyAnswerUsage(usageSeen);
    AIUsage fetched;
    (void) fetched.applyFetchedAnswer(platform::parseBoundedJson(text));
    AIUsage saved;
    (void) saved.applyFileText(text);
    (void) AIUsage().applyFileText(saved.toFileText());

    static const juce::StringArray categories{"base", "ref", "cr",  "hpb", "lr",     "lrl",
                                              "lrr",  "ms",  "msm", "mss", "limiter"};
    const auto reading = PresetAnswerReader::read(answer.text, answer.toolCallResult, categories);
    KAVO_FUZZ_CHECK(std::isfinite(reading.drive));
    KAVO_FUZZ_CHECK(reading.drive >= PresetAnswerReader::minimumDrive &&
                    reading.drive <= PresetAnswerReader::maximumDrive);
    return 0;
}
