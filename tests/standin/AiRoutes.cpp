// The AI endpoints: the chat and the usage numbers. No model runs here. A question gets a plain
// stand-in answer built from the reference section the prompt carried; a preset prompt gets one
// sub-preset per category drawn from the lists the prompt carried. Every answered chat request counts.
#include "RouteGroups.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace standin
{
namespace
{
juce::var usageObject(const AiUsage& usage)
{
    // The remaining counts are clamped at zero. For example, 12 used against a limit of 10 reports
    // 0 rather than -2.
    return makeObject({{"monthly_used", usage.monthlyUsed},
                       {"monthly_limit", usage.monthlyLimit},
                       {"monthly_remaining", juce::jmax(0, usage.monthlyLimit - usage.monthlyUsed)},
                       {"lifetime_used", usage.lifetimeUsed},
                       {"lifetime_limit", usage.lifetimeLimit},
                       {"lifetime_remaining", juce::jmax(0, usage.lifetimeLimit - usage.lifetimeUsed)}});
}

// Text between `start` (exclusive) and the first `end` after it; empty when `start` is missing.
juce::String between(const juce::String& text, const juce::String& start, const juce::String& end)
{
    const int from = text.indexOf(start);
    if (from < 0)
        return {};
    const int begin = from + start.length();
    // The search for end starts after start. For example, text "a=1;b" with start "a=" and end ";"
    // gives "1". A missing end takes the rest of the text.
    const int stop = text.indexOf(begin, end);
    return text.substring(begin, stop < 0 ? text.length() : stop);
}

//==============================================================================
// Questions

struct ReferenceDocument
{
    juce::String title;
    juce::String text;
};

// The documents of the prompt's reference section ("## Reference: <title>\n\n<text>\n\n" each).
std::vector<ReferenceDocument> referenceDocuments(const juce::String& prompt)
{
    const juce::String marker = "## Reference: ";
    // Only the text between this header and the user query is searched. If the header is missing,
    // between gives an empty section and no documents.
    const auto section = between(prompt, "Relevant information for this query:\n", "\n\nUser query: ");

    std::vector<ReferenceDocument> documents;
    for (int start = section.indexOf(marker); start >= 0;)
    {
        // A block runs from after its marker to the newline before the next marker, or to the
        // section's end.
        const int next = section.indexOf(start + marker.length(), "\n" + marker);
        const auto block = section.substring(start + marker.length(), next < 0 ? section.length() : next);
        const int titleEnd = block.indexOf("\n\n");
        // The title ends at the first blank line, and the trailing " (MANUAL)" (9 characters) is
        // dropped. For example, "## Reference: Drive (MANUAL)\n\nBoosts gain." gives the title
        // "Drive" and the text "Boosts gain.".
        auto title = block.substring(0, titleEnd < 0 ? block.length() : titleEnd);
        if (title.endsWith(" (MANUAL)"))
            title = title.dropLastCharacters(9);
        documents.push_back({title, titleEnd < 0 ? juce::String() : block.substring(titleEnd + 2).trim()});
        // next + 1 skips the newline, so the next pass starts exactly on the following marker.
        start = next < 0 ? -1 : next + 1;
    }
    return documents;
}

// Collects lower-cased runs of letters and digits that are at least 4 characters long. For
// example, "The EQ band 3" gives only "band". As a set, repeated words count once.
std::set<juce::String> wordsOf(const juce::String& text)
{
    std::set<juce::String> words;
    juce::String word;
    const auto flush = [&]
    {
        if (word.length() >= 4)
            words.insert(word);
        word.clear();
    };
    const auto lowered = text.toLowerCase();
    for (auto p = lowered.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::isLetterOrDigit(c))
            word += juce::String::charToString(c);
        else
            flush();
    }
    flush();
    return words;
}

juce::String questionAnswer(const juce::String& prompt)
{
    const int queryStart = prompt.lastIndexOf("User query: ");
    // The last "User query: " is used, and 12 is its length. Everything after it is the question.
    const auto question = queryStart < 0 ? juce::String() : prompt.substring(queryStart + 12);
    const auto documents = referenceDocuments(prompt);

    juce::String answer = "Stand-in answer: no AI model runs on this local test server, so this reply only "
                          "quotes the material your request carried.\n\nYou asked: \"" +
                          question + "\"\n\n";
    if (documents.empty())
        return answer + "Your request carried no reference documents.";

    juce::StringArray titles;
    for (const auto& document : documents)
        titles.add(document.title);
    answer << "Your request carried " << (int) documents.size()
           << " reference documents: " << titles.joinIntoString(", ") << ".";

    const auto asked = wordsOf(question);
    const ReferenceDocument* bestDocument = nullptr;
    juce::String bestPassage;
    size_t bestScore = 0;
    for (const auto& document : documents)
    {
        juce::StringArray passages;
        // addTokens splits on single characters, so each blank line is first turned into \x01 to
        // split at paragraph breaks.
        passages.addTokens(document.text.replace("\n\n", "\x01"), "\x01", {});
        for (const auto& passage : passages)
        {
            const auto words = wordsOf(passage);
            // The score is the number of distinct question words that also occur in the passage.
            const auto score = (size_t) std::count_if(
                asked.begin(), asked.end(), [&words](const juce::String& w) { return words.count(w) > 0; });
            // The strict > keeps the first passage reaching the top score, in document order. A
            // score of 0 never wins, so bestDocument stays null when no words are shared.
            if (score > bestScore)
            {
                bestScore = score;
                bestDocument = &document;
                bestPassage = passage.trim();
            }
        }
    }

    if (bestDocument == nullptr)
        return answer + " None of their passages shares a word with your question.";
    return answer + " The passage sharing the most words with your question is from \"" +
           bestDocument->title + "\":\n\n" + bestPassage;
}

//==============================================================================
// Preset prompts

bool isPresetPrompt(const juce::String& prompt)
{
    // A prompt counts as a preset prompt only when both markers are present. Anything else is
    // answered as a question.
    return prompt.contains("Here are the categories and a sample of available subpresets for each:\n") &&
           prompt.contains("SELECTIONS:\n");
}

// Category name to the sub-preset names the prompt lists for it, in the prompt's order.
std::vector<std::pair<juce::String, juce::StringArray>> listedCatalogue(const juce::String& prompt)
{
    const auto listing =
        between(prompt, "Here are the categories and a sample of available subpresets for each:\n",
                "\nBased on the user's description");
    std::vector<std::pair<juce::String, juce::StringArray>> catalogue;
    juce::StringArray lines;
    lines.addLines(listing);
    for (const auto& line : lines)
    {
        if (line.startsWith("Category: "))
            catalogue.emplace_back(line.substring(10).upToFirstOccurrenceOf(" ", false, false),
                                   juce::StringArray());
        else if (line.startsWith("- ") && !line.startsWith("- ... and ") && !catalogue.empty())
            catalogue.back().second.add(line.substring(2));
    }
    return catalogue;
}

// The DRIVE the request suggests: the second pass's request, else the analysis, else 6 dB.
double suggestedDrive(const juce::String& prompt)
{
    // The second-pass request marker is tried first. A value is taken only if the rest of its line
    // holds a digit and parses into the range (0, 60]. For example, "approximately 12.5 dB" gives
    // 12.5.
    for (const auto* marker :
         {"set the DRIVE parameter to approximately ", "Recommended Initial DRIVE Value: "})
    {
        const auto text = between(prompt, marker, "\n");
        if (text.isNotEmpty() && text.containsAnyOf("0123456789"))
        {
            const double value = text.getDoubleValue();
            if (value > 0.0 && value <= 60.0)
                return value;
        }
    }
    return 6.0;
}

juce::var presetAnswer(const juce::String& prompt)
{
    const auto description =
        between(prompt, "The user has provided the following description of what they want: \n\n", "\n\n");
    // Different descriptions give different choices; the same prompt always the same ones.
    auto seed = std::hash<std::string>{}(prompt.toStdString());

    juce::String selections = "SELECTIONS:\n";
    for (const auto& [category, names] : listedCatalogue(prompt))
    {
        // One generator step per category, including empty ones, keeps later picks stable. The
        // high bits after >> 33 choose the index modulo the list length.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        if (!names.isEmpty())
            selections << category << ": " << names[(int) ((seed >> 33) % (size_t) names.size())] << "\n";
    }

    const double drive = suggestedDrive(prompt);
    const auto explanation =
        "Stand-in selection: no AI model runs on this local test server. One sub-preset per category was "
        "drawn from the lists in your request" +
        (description.isNotEmpty() ? " for \"" + description.upToFirstOccurrenceOf("\n", false, false) + "\""
                                  : "") +
        ", and DRIVE " + juce::String(drive, 1) + " dB follows the analysis your request carried.";

    // response holds the SELECTIONS block and then the EXPLANATION2 block. The same drive and
    // explanation also go into tool_call_result.
    return makeObject({{"response", selections + "\nEXPLANATION2:\n" + explanation},
                       {"tool_call_result", makeObject({{"drive", drive}, {"explanation", explanation}})}});
}

//==============================================================================

Answer chat(RouteContext& context, const RecordedRequest& request)
{
    // Checks run in order: token, JSON content, then a non-empty query. Only after these does the
    // usage count change.
    const auto caller = authenticate(request, context.store, TokenKind::account);
    if (caller.refusal)
        return *caller.refusal;
    if (auto refusal = refuseUnlessJsonBody(request))
        return *refusal;

    const auto body = jsonObjectBody(request);
    const auto prompt = textMember(body, "query");
    if (prompt.isEmpty())
        return detailAnswer(400, "A query is required.");

    // Checked and counted in one step, so two requests at once never both take the last one.
    std::optional<Answer> refusal;
    AiUsage counted;
    const bool known = context.store.updateAccount(
        caller.email,
        [&](Account& account)
        {
            // The refusals run in order: disabled (403), then the monthly limit (429), then the
            // lifetime limit (429). For example, 29 of 30 used is allowed and becomes 30, and the
            // next request gets 429. The copy taken here already includes this request.
            auto& usage = account.ai;
            if (!usage.enabled)
                refusal = detailAnswer(403, "AI features are disabled for this account.");
            else if (usage.monthlyUsed >= usage.monthlyLimit)
                refusal = detailAnswer(429, "Monthly AI limit reached.");
            else if (usage.lifetimeUsed >= usage.lifetimeLimit)
                refusal = detailAnswer(429, "Lifetime AI limit reached.");
            else
            {
                ++usage.monthlyUsed;
                ++usage.lifetimeUsed;
            }
            counted = usage;
        });
    // false means the token's account is not in the store.
    if (!known)
        return detailAnswer(404, "Not found.");
    if (refusal)
        return *refusal;

    auto answer =
        isPresetPrompt(prompt) ? presetAnswer(prompt) : makeObject({{"response", questionAnswer(prompt)}});
    // The usage object is added to the finished answer, whichever kind of answer it is.
    answer.getDynamicObject()->setProperty("usage", usageObject(counted));
    return jsonAnswer(200, answer);
}

Answer usage(RouteContext& context, const RecordedRequest& request)
{
    // Reads the counts without changing them, so a usage query does not use up the limits.
    const auto caller = authenticateAccount(request, context.store);
    if (caller.refusal)
        return *caller.refusal;
    const auto& account = caller.account;
    return jsonAnswer(200,
                      makeObject({{"usage", usageObject(account->ai)}, {"ai_enabled", account->ai.enabled}}));
}
} // namespace

// The handlers capture context by reference, so it must outlive the route table.
void registerAiRoutes(RouteTable& routes, RouteContext& context)
{
    routes.add("POST", "/api/v1/ai/chat/",
               [&context](const RecordedRequest& request, const std::string&)
               { return chat(context, request); });
    routes.add("GET", "/api/v1/ai/chat/usage",
               [&context](const RecordedRequest& request, const std::string&)
               { return usage(context, request); });
}
} // namespace standin
