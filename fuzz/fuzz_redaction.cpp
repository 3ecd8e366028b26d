// The log redaction and the answer excerpt: any text, any length, linear work and no secret left whole.
#include "FuzzInput.h"
#include "platform/LoggedText.h"
#include "platform/Redaction.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = answerText(data, size);
    const auto redacted = platform::redactSecrets(text);
    // Masking twice changes nothing more.
    KAVO_FUZZ_CHECK(platform::redactSecrets(redacted) == redacted);

    const auto excerpt = platform::answerForLog(text);
    for (auto p = excerpt.getCharPointer(); !p.isEmpty(); ++p)
        KAVO_FUZZ_CHECK(*p >= 0x20 && *p != 0x7f);
    // Every character of the cut may be escaped to at most four.
    KAVO_FUZZ_CHECK(excerpt.getNumBytesAsUTF8() <= (size_t) platform::maxLoggedAnswerBytes * 4 + 64);

    // A password in front of the text is masked whatever follows it.
    const auto planted = platform::redactSecrets("{\"password\":\"PLANTED-SECRET-42\"}\n" + text);
    KAVO_FUZZ_CHECK(!planted.contains("PLANTED-SECRET-42"));
    return 0;
}
