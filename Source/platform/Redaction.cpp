#include "platform/Redaction.h"

#include <regex>

namespace platform
{
namespace
{
struct Rule
{
    std::regex pattern;
    const char* replacement;
};

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> list{
        {std::regex(R"((Bearer\s+)[^\s"']+)", std::regex::icase), "$1***"},
        {std::regex(R"((Authorization:\s*)(?!Bearer)[^\s"']+)", std::regex::icase), "$1***"},
        {std::regex(
             // The value runs to the first quote that is not escaped: a password holding \" is
             // masked whole.
             R"re(("[A-Za-z_]*(?:password|code|token|access|refresh|secret)[A-Za-z_]*"\s*:\s*")(?:[^"\\]|\\.)*("))re",
             std::regex::icase),
         "$1***$2"},
        {std::regex(R"(((?:password|code|token|access_token|refresh_token|secret)=)[^&\s"']+)",
                    std::regex::icase),
         "$1***"},
        {std::regex(R"((\s-u\s+[^:\s]+:)[^\s"']+)"), "$1***"},
    };
    return list;
}
} // namespace

juce::String redactSecrets(const juce::String& text)
{
    auto result = text.toStdString();
    for (const auto& rule : rules())
        result = std::regex_replace(result, rule.pattern, rule.replacement);
    return juce::String(result);
}
} // namespace platform
