/*
 * Prepares outside text for a log line. excerptForLog cuts it at a byte count on a character
 * boundary, masks secrets with redactSecrets, then escapes control characters. answerForLog and
 * logOutsideText use two fixed limits.
 */
#include "platform/LoggedText.h"

#include "platform/Redaction.h"

namespace platform
{
juce::String escapeControlCharacters(const juce::String& text)
{
    const auto hasControl = [&text]
    {
        for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
            if (*p < 0x20 || *p == 0x7f)
                return true;
        return false;
    };
    // Text without a control character is returned as is, and no copy is built.
    if (!hasControl())
        return text;

    juce::String escaped;
    escaped.preallocateBytes(text.getNumBytesAsUTF8() + 16);
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Example: ESC (0x1b) becomes \x1b and BEL (0x07) becomes \x07; the padding keeps two hex
        // digits.
        if (c == '\n')
            escaped << "\\n";
        else if (c == '\r')
            escaped << "\\r";
        else if (c == '\t')
            escaped << "\\t";
        else if (c < 0x20 || c == 0x7f)
            escaped << "\\x" << juce::String::toHexString((int) c).paddedLeft('0', 2);
        else
            escaped += juce::String::charToString(c);
    }
    return escaped;
}

juce::String excerptForLog(const juce::String& text, int maxBytes)
{
    const auto totalBytes = text.getNumBytesAsUTF8();
    if (totalBytes <= (size_t) maxBytes)
        return escapeControlCharacters(redactSecrets(text));

    // Whole characters only: the cut never splits a UTF-8 sequence.
    const auto* const start = text.toRawUTF8();
    auto cut = (size_t) maxBytes;
    // Bytes of the form 10xxxxxx continue a character, so the cut steps back to a lead byte, which
    // is then left out. Example: a limit of 4096 that lands inside a 3-byte character moves back
    // to that character's first byte.
    while (cut > 0 && (static_cast<unsigned char>(start[cut]) & 0xc0) == 0x80)
        --cut;
    const auto head = juce::String::fromUTF8(start, (int) cut);
    // Masked after the cut, so a secret the cut runs through is still masked whole.
    return escapeControlCharacters(redactSecrets(head)) + juce::String::fromUTF8("\xe2\x80\xa6 (") +
           juce::String((juce::int64) totalBytes) + " bytes)";
}

juce::String answerForLog(const juce::String& answer)
{
    return excerptForLog(answer, maxLoggedAnswerBytes);
}

void logOutsideText(const juce::String& line)
{
    juce::Logger::writeToLog(excerptForLog(line, 2 * maxLoggedAnswerBytes));
}
} // namespace platform
