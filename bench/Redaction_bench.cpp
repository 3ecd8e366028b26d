#include "platform/BoundedJson.h"
#include "platform/LoggedText.h"
#include "platform/Redaction.h"

#include <benchmark/benchmark.h>

namespace
{
// The texts that made the old pattern rules recurse once per character: time should grow with the
// length, and no faster.
void redact(benchmark::State& state, const juce::String& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::redactSecrets(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

void BM_RedactLettersAfterAQuote(benchmark::State& state)
{
    redact(state, "\"" + juce::String::repeatedString("a", (int) state.range(0)));
}
BENCHMARK(BM_RedactLettersAfterAQuote)->Arg(512 << 10)->Arg(1 << 20)->Arg(2 << 20)->Complexity(benchmark::oN);

void BM_RedactLongBearerToken(benchmark::State& state)
{
    redact(state, "Authorization: Bearer " + juce::String::repeatedString("a", (int) state.range(0)));
}
BENCHMARK(BM_RedactLongBearerToken)->Arg(512 << 10)->Arg(1 << 20)->Arg(2 << 20)->Complexity(benchmark::oN);

void BM_RedactPasswordOfEscapedQuotes(benchmark::State& state)
{
    redact(state,
           "{\"password\":\"" + juce::String::repeatedString("\\\"", (int) state.range(0) / 2) + "\"}");
}
BENCHMARK(BM_RedactPasswordOfEscapedQuotes)
    ->Arg(512 << 10)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Complexity(benchmark::oN);

// A whole answer at its size limit, as a log line takes it: cut first, so the length hardly matters.
void BM_AnswerForLog(benchmark::State& state)
{
    const auto answer = "{\"full_name\":\"" + juce::String::repeatedString("n", (int) state.range(0)) + "\"}";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::answerForLog(answer));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AnswerForLog)->Arg(30000)->Arg(1 << 20);

void BM_JsonNestingScan(benchmark::State& state)
{
    const auto text = juce::String::repeatedString("[1,{\"a\":\"[[[\"}],", (int) state.range(0) / 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::isJsonNestedWithin(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}
BENCHMARK(BM_JsonNestingScan)->Arg(512 << 10)->Arg(1 << 20)->Arg(2 << 20)->Complexity(benchmark::oN);
} // namespace
