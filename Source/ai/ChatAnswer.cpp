/*
 * Turns the AI chat endpoint's raw answer text into a ChatAnswer. Each failure (empty text, text
 * that is not a JSON object, or an object without a "response" member) logs one line and returns
 * an unsucceeded answer whose text is an error message for the user. On success, the "response"
 * member becomes the text, and the optional "tool_call_result" and object-valued "usage" members
 * are passed on.
 */
#include "ai/ChatAnswer.h"

#include "platform/BoundedJson.h"
#include "platform/LoggedText.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

const juce::Identifier responseKey("response");
const juce::Identifier toolCallResultKey("tool_call_result");
const juce::Identifier usageKey("usage");
} // namespace

ChatAnswer ChatAnswer::read(const juce::String& answerText, juce::var& usageSeen)
{
    // Cleared first, so every early return leaves usageSeen void.
    usageSeen = juce::var();
    ChatAnswer answer;

    if (answerText.isEmpty())
    {
        log("Error: Empty response from backend API");
        answer.text =
            "Error: Empty response from backend API. Please check your network connection and try again.";
        return answer;
    }

    const auto parsed = platform::parseBoundedJson(answerText);
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr)
    {
        // The raw answer goes through answerForLog before it is written to the log.
        log("AIAgent: Failed to parse JSON response: " + platform::answerForLog(answerText));
        answer.text =
            "Error: Failed to parse response from AI service. The response was not a valid JSON object.";
        return answer;
    }

    if (!object->hasProperty(responseKey))
    {
        log("AIAgent: Invalid response format from backend - missing 'response' property");
        answer.text = "Error: Invalid response format from AI service. The response did not contain the "
                      "expected 'response' field.";
        return answer;
    }

    // toString also accepts a response that is not a string, so succeeded depends only on the
    // member being present.
    answer.text = object->getProperty(responseKey).toString();
    answer.succeeded = true;
    if (object->hasProperty(toolCallResultKey))
        answer.toolCallResult = object->getProperty(toolCallResultKey);
    // A "usage" member that is not an object is ignored, and usageSeen stays void.
    if (object->hasProperty(usageKey) && object->getProperty(usageKey).isObject())
        usageSeen = object->getProperty(usageKey);
    return answer;
}
