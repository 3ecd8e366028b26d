#include "presets/ParameterValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace parametervalue
{
double toNumber(const juce::String& text)
{
    const double value = text.getDoubleValue();
    return std::isfinite(value) ? value : 0.0;
}

namespace
{
float narrow(double value)
{
    return std::isfinite(value) && std::abs(value) <= (double) std::numeric_limits<float>::max()
               ? (float) value
               : 0.0f;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain decimal number (optional blanks and sign, digits with at most one point, an exponent of one to
// three digits within +-290) of at most 17 significant digits: the framework reads all of these digits
// and hands them to the C library, which rounds them as from_chars does. Anything else (number words, more
// digits, odd exponents) goes the framework's own way.
bool readPlainNumber(const char* p, const char* end, double& result)
{
#if JUCE_MINGW
    // The framework's MinGW build reads numbers with a parser of its own (no locale-aware strtod there),
    // which rounds and signs zeros differently: the framework's way is the only one that agrees with it.
    juce::ignoreUnused(p, end, result);
    return false;
#endif
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    if (p != end && (unsigned char) *p >= 0x80)
        return false; // perhaps a blank of another script: the framework's way decides
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';

    const char* const start = p;
    int significantDigits = 0, digits = 0;
    bool point = false, digitAfterPoint = false;
    for (; p != end; ++p)
    {
        if (isAsciiDigit(*p))
        {
            ++digits;
            digitAfterPoint = digitAfterPoint || point;
            if (significantDigits > 0 || *p != '0' || point)
                ++significantDigits;
        }
        else if (*p == '.' && !point)
            point = true;
        else
            break;
    }
    if (significantDigits > 17)
        return false;
    if (p != end && (*p == 'e' || *p == 'E'))
    {
        const char* q = p + 1;
        if (q != end && (*q == '-' || *q == '+'))
            ++q;
        int exponentDigits = 0, exponent = 0;
        // Digits past the third are counted, not summed: a long exponent must not overflow the sum.
        for (; q != end && isAsciiDigit(*q); ++q, ++exponentDigits)
            if (exponentDigits < 3)
                exponent = exponent * 10 + (*q - '0');
        if (exponentDigits == 0 || exponentDigits > 3 || exponent > 290)
            return false;
        p = q;
    }
    else if (p != end && (*p == 'n' || *p == 'N' || *p == 'i' || *p == 'I'))
        return false;

    if (digits == 0)
    {
        result = 0.0;
        return true;
    }

    double value = 0.0;
    if (std::from_chars(start, p, value).ec != std::errc())
        return false;
    // The framework keeps the sign of a zero only when digits after a point were read ("-0.0", not "-0").
    result = negative && (value != 0.0 || digitAfterPoint) ? -value : value;
    return true;
}
} // namespace

float toFloat(const juce::String& text)
{
    return narrow(toNumber(text));
}

float toFloat(const char* begin, const char* end)
{
    double value = 0.0;
    if (readPlainNumber(begin, end, value))
        return narrow(value);
    return toFloat(juce::String(juce::CharPointer_UTF8(begin), juce::CharPointer_UTF8(end)));
}
} // namespace parametervalue
