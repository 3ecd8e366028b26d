/*
 * Reads and writes the server-reported AI usage counters. JSON from the usage file, from an AI
 * answer's "usage" object and from the usage endpoint's answer all pass through toCounter, which
 * turns any JSON number or numeric string into an int. applyFileText and applyAnswerUsage
 * overwrite only the counters whose keys are present, while applyFetchedAnswer replaces all six
 * and treats a missing key as 0. toFileText writes only the four used/limit numbers, so the
 * remaining values and the AI switch never pass through the file. isLimitReached and
 * getRefusalMessage check the monthly limit before the lifetime one.
 */
#include "ai/AIUsage.h"

#include "app/CompanionDataFolder.h"
#include "platform/BoundedJson.h"

#include <cmath>
#include <limits>

namespace
{
// Member names shared by the usage file, an answer's "usage" object and the usage endpoint's
// "usage" object; "ai_enabled" and "usage" are read only at the endpoint answer's top level.
const juce::Identifier monthlyUsedKey("monthly_used");
const juce::Identifier monthlyLimitKey("monthly_limit");
const juce::Identifier monthlyRemainingKey("monthly_remaining");
const juce::Identifier lifetimeUsedKey("lifetime_used");
const juce::Identifier lifetimeLimitKey("lifetime_limit");
const juce::Identifier lifetimeRemainingKey("lifetime_remaining");
const juce::Identifier aiEnabledKey("ai_enabled");
const juce::Identifier usageKey("usage");

// A value's integer conversion; a fraction is truncated, numbers beyond the int range are clamped.
int toCounter(const juce::var& value)
{
    // Both int bounds are exactly representable as doubles, so clamping in double and casting the
    // result back to int stays within range.
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();

    if (value.isDouble())
    {
        const double number = (double) value;
        // NaN has no integer value, so it counts as 0. Other doubles are truncated toward zero and
        // then clamped: 3.9 gives 3, -2.5 gives -2, and 1e12 gives 2147483647.
        if (std::isnan(number))
            return 0;
        return (int) juce::jlimit(lowest, highest, std::trunc(number));
    }
    // JSON integers wider than 32 bits arrive as int64. They are clamped rather than wrapped, so
    // 5000000000 gives 2147483647.
    if (value.isInt64())
        return (int) juce::jlimit((juce::int64) lowest, (juce::int64) highest, (juce::int64) value);
    // A number sent as a string, such as "42", is read as a 64-bit integer and clamped in the same
    // way.
    if (value.isString())
        return (int) juce::jlimit((juce::int64) lowest, (juce::int64) highest,
                                  value.toString().getLargeIntValue());
    // Any remaining kind, such as an int or a bool, uses var's own int conversion.
    return (int) value;
}

// When the key is absent the counter keeps its value, so a source that carries only some keys
// updates only those counters.
void setIfPresent(const juce::DynamicObject& object, const juce::Identifier& key, int& counter)
{
    if (object.hasProperty(key))
        counter = toCounter(object.getProperty(key));
}

// Used where a missing key must reset the counter instead of keeping its old value.
int valueOrZero(const juce::DynamicObject& object, const juce::Identifier& key)
{
    return object.hasProperty(key) ? toCounter(object.getProperty(key)) : 0;
}
} // namespace

// Equal counts as used up: with monthlyUsed 400 and monthlyLimit 400, no request may be sent. A
// limit of 0 therefore blocks every request.
bool AIUsage::isLimitReached() const noexcept
{
    return monthlyUsed >= monthlyLimit || lifetimeUsed >= lifetimeLimit || !aiEnabled;
}

juce::String AIUsage::getStatusText() const
{
    return "AI Usage - Monthly: " + juce::String(monthlyUsed) + "/" + juce::String(monthlyLimit) +
           ", Lifetime: " + juce::String(lifetimeUsed) + "/" + juce::String(lifetimeLimit);
}

// Follows the same order as isLimitReached. The last text covers the remaining case, AI switched
// off, and is also what a caller gets if no limit is reached.
juce::String AIUsage::getRefusalMessage() const
{
    if (monthlyUsed >= monthlyLimit)
        return "Monthly AI limit reached (" + juce::String(monthlyUsed) + "/" + juce::String(monthlyLimit) +
               "). Limit resets next month.";
    if (lifetimeUsed >= lifetimeLimit)
        return "Lifetime AI limit reached (" + juce::String(lifetimeUsed) + "/" +
               juce::String(lifetimeLimit) + "). Contact support for assistance.";
    return "AI usage limit reached. Please try again later.";
}

juce::String AIUsage::toFileText() const
{
    // The keys match the ones applyFileText reads back, so a written file restores the same four
    // numbers.
    return "{\r\n  \"monthly_used\": " + juce::String(monthlyUsed) +
           ",\r\n  \"monthly_limit\": " + juce::String(monthlyLimit) +
           ",\r\n  \"lifetime_used\": " + juce::String(lifetimeUsed) +
           ",\r\n  \"lifetime_limit\": " + juce::String(lifetimeLimit) + "\r\n}";
}

bool AIUsage::applyFileText(const juce::String& text)
{
    // Text that fails to parse, or parses to something other than an object (an array, a number),
    // has no DynamicObject, so nothing changes.
    const auto parsed = platform::parseBoundedJson(text);
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return false;

    // Only the four numbers the file stores are set; the remaining counts and the AI switch keep
    // their current values.
    setIfPresent(*object, monthlyUsedKey, monthlyUsed);
    setIfPresent(*object, monthlyLimitKey, monthlyLimit);
    setIfPresent(*object, lifetimeUsedKey, lifetimeUsed);
    setIfPresent(*object, lifetimeLimitKey, lifetimeLimit);
    return true;
}

void AIUsage::applyAnswerUsage(const juce::var& usageObject)
{
    // A missing or non-object usage value is ignored and no counter changes.
    const auto* object = usageObject.getDynamicObject();
    if (object == nullptr)
        return;

    setIfPresent(*object, monthlyUsedKey, monthlyUsed);
    setIfPresent(*object, monthlyLimitKey, monthlyLimit);
    setIfPresent(*object, monthlyRemainingKey, monthlyRemaining);
    setIfPresent(*object, lifetimeUsedKey, lifetimeUsed);
    setIfPresent(*object, lifetimeLimitKey, lifetimeLimit);
    setIfPresent(*object, lifetimeRemainingKey, lifetimeRemaining);
}

bool AIUsage::applyFetchedAnswer(const juce::var& answer)
{
    const auto* top = answer.getDynamicObject();
    if (top == nullptr)
        return false;
    // A missing "usage" member gives a void var, which has no DynamicObject, so the answer is
    // rejected before any counter changes.
    const auto* usage = top->getProperty(usageKey).getDynamicObject();
    if (usage == nullptr)
        return false;

    // Every counter is replaced, and a key the server leaves out sets that counter to 0. For
    // example, an answer without "monthly_limit" sets the limit to 0, and isLimitReached is then
    // true because 0 >= 0.
    monthlyUsed = valueOrZero(*usage, monthlyUsedKey);
    monthlyLimit = valueOrZero(*usage, monthlyLimitKey);
    monthlyRemaining = valueOrZero(*usage, monthlyRemainingKey);
    lifetimeUsed = valueOrZero(*usage, lifetimeUsedKey);
    lifetimeLimit = valueOrZero(*usage, lifetimeLimitKey);
    lifetimeRemaining = valueOrZero(*usage, lifetimeRemainingKey);

    // The switch changes only when the answer carries it; any non-bool value goes through var's
    // bool conversion.
    if (top->hasProperty(aiEnabledKey))
        aiEnabled = (bool) top->getProperty(aiEnabledKey);
    return true;
}

bool AIUsage::operator==(const AIUsage& other) const noexcept
{
    // All seven fields are compared, including the log-only remaining counts and the AI switch, so
    // a change to any of them makes two values differ.
    return monthlyUsed == other.monthlyUsed && monthlyLimit == other.monthlyLimit &&
           monthlyRemaining == other.monthlyRemaining && lifetimeUsed == other.lifetimeUsed &&
           lifetimeLimit == other.lifetimeLimit && lifetimeRemaining == other.lifetimeRemaining &&
           aiEnabled == other.aiEnabled;
}

juce::File AIUsage::getUsageFile()
{
    const auto folder = CompanionDataFolder::get();
    // A default File stands for an unknown data folder. In that case an invalid File is returned
    // instead of a child path of an empty folder.
    if (folder == juce::File())
        return {};
    return folder.getChildFile("ai_usage_data.json");
}
