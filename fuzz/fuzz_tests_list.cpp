// The list of hearing tests and the token rejection it may carry.
#include "FuzzInput.h"
#include "account/HearingTestList.h"
#include "platform/BoundedJson.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto answer = platform::parseBoundedJson(answerText(data, size));
    if (const auto tests = hearingtests::parseTestList(answer))
        for (const auto& test : *tests)
            (void) hearingtests::isAcceptableTestId(test.id);
    (void) hearingtests::tokenRejectionDetail(answer);
    return 0;
}
