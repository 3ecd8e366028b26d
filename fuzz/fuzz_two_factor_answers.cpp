// The two-factor code request and verification answers, and the token structure inside the latter.
#include "FuzzInput.h"
#include "account/TwoFactorAnswers.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = answerText(data, size);
    (void) account::CodeRequestAnswer::parse(text);
    const auto verification = account::VerificationAnswer::parse(text);
    if (verification.kind == account::VerificationAnswer::Kind::rejected)
        KAVO_FUZZ_CHECK(verification.serverMessage.isNotEmpty());
    (void) account::extractAccessToken(text);
    return 0;
}
