// The "SELECTIONS:" block and the "<category>:" lines of an AI answer's text.
#include "FuzzInput.h"
#include "ai/PresetAnswerReader.h"

#include <cmath>
#include <cstdio>

// Feeds arbitrary bytes to the answer reader with no tool-call result, and aborts on a drive that
// is not finite or lies outside the reader's limits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const juce::StringArray categories{"base", "ref", "cr",  "hpb", "lr",     "lrl",
                                              "lrr",  "ms",  "msm", "mss", "limiter"};
    const auto reading = PresetAnswerReader::read(answerText(data, size), {}, categories);
    KAVO_FUZZ_CHECK(std::isfinite(reading.drive));
    KAVO_FUZZ_CHECK(reading.drive >= PresetAnswerReader::minimumDrive &&
                    reading.drive <= PresetAnswerReader::maximumDrive);
    (void) PresetAnswerReader::parseDriveText(answerText(data, size));
    return 0;
}
