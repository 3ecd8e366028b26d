// The login answer and the token refresh answer.
#include "FuzzInput.h"
#include "account/SignInAnswer.h"
#include "platform/BoundedJson.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = answerText(data, size);
    const auto answer = account::SignInAnswer::classify(text);
    // A failed classification must always carry a message that can be shown.
    if (answer.kind == account::SignInAnswer::Kind::failed)
        KAVO_FUZZ_CHECK(answer.message.isNotEmpty());

    // The same bytes are also read as a refresh answer, checked only for crashes.
    const auto refresh = platform::parseBoundedJson(text);
    (void) account::textOf(refresh, "token");
    return 0;
}
