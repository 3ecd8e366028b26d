/*
 * Reads the hearing-test list answer and a possible token-rejection answer, and checks test ids
 * before they are used in requests. Each function looks only at the fields it names and skips
 * anything malformed rather than failing the whole answer.
 */
#include "account/HearingTestList.h"

namespace hearingtests
{
namespace
{
const juce::Identifier idKey("id"), nameKey("name"), createdAtKey("created_at"), detailKey("detail");

constexpr int maxTestIdLength = 64;
} // namespace

std::optional<std::vector<ListedTest>> parseTestList(const juce::var& answer)
{
    const auto* elements = answer.getArray();
    // An empty array still yields a list, just an empty one. That is different from nullopt, which
    // keeps the list already shown.
    if (elements == nullptr)
        return std::nullopt;

    std::vector<ListedTest> tests;
    for (const auto& element : *elements)
    {
        const auto* object = element.getDynamicObject();
        if (object == nullptr || !object->hasProperty(idKey) || !object->hasProperty(nameKey) ||
            !object->hasProperty(createdAtKey))
            continue;

        tests.push_back({object->getProperty(idKey).toString(), object->getProperty(nameKey).toString(),
                         object->getProperty(createdAtKey).toString().substring(0, 10)});
    }
    return tests;
}

std::optional<juce::String> tokenRejectionDetail(const juce::var& answer)
{
    const auto* object = answer.getDynamicObject();
    if (object == nullptr || !object->hasProperty(detailKey))
        return std::nullopt;

    const auto detail = object->getProperty(detailKey).toString();
    // The phrases are tried in order, and the first one contained anywhere in the detail returns
    // the full detail. For example, "Token has expired" matches "expired", while "Invalid Token"
    // matches nothing because the test is case-sensitive.
    for (const auto* phrase :
         {"Invalid token", "expired", "not valid", "authentication", "signature", "unauthorized"})
        if (detail.contains(phrase))
            return detail;

    return std::nullopt;
}

bool isAcceptableTestId(const juce::String& id)
{
    if (id.isEmpty() || id.length() > maxTestIdLength)
        return false;

    // Only ASCII ranges are accepted, so accented letters and other non-ASCII characters are
    // rejected.
    const auto isLetterOrDigit = [](juce::juce_wchar character)
    {
        return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
               (character >= '0' && character <= '9');
    };

    // The first-character test keeps ids such as "-a" or "_1" out, while "a-b_1" passes.
    if (!isLetterOrDigit(id[0]))
        return false;
    for (const auto character : id)
        if (!isLetterOrDigit(character) && character != '-' && character != '_')
            return false;
    return true;
}
} // namespace hearingtests
