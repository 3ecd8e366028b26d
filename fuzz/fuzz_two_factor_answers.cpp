// The two-factor code request and verification answers, and the token structure inside the latter.
#include "FuzzInput.h"
#include "account/TwoFactorAnswers.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = answerText(data, size);
    (void) account::CodeRequestAnswer::parse(text);
    // A rejection may carry an empty message (a null "detail", an empty "msg"): the dialog then shows
    // its fixed prefix alone, so the message is not checked here.
    (void) account::VerificationAnswer::parse(text);
    (void) account::extractAccessToken(text);
    return 0;
}
