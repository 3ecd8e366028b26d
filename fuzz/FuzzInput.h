#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as the program reads an answer file: decoded as the file layer decodes a file
// (UTF-8, UTF-16 with a mark, otherwise Windows-1252).
inline juce::String answerText(const std::uint8_t* data, std::size_t size)
{
    return juce::String::createStringFromData(data, (int) size);
}

// A finding ends the run with a report, as the sanitizers' own findings do.
#define KAVO_FUZZ_CHECK(condition)                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
