/*
 * Checks the reference documents that AI prompts carry. AIReferenceManager supplies a shared
 * compiled-in library and the references folder, and ReferenceLibrary::fromJson builds a library
 * from a JSON object that maps titles to texts. buildSection turns a library into a query's
 * section text and logs a size summary. AIAgent builds its context once from the titles and the
 * folder, then joins context, section and question into a prompt.
 */
#include "ai/AIAgent.h"
#include "ai/AIReferenceManager.h"
#include "ai/ReferenceLibrary.h"
#include "support/LogCapture.h"
#include "support/ReferenceLibraryAccess.h"

#include <gtest/gtest.h>

namespace
{
// Member order and title order differ on purpose: upper case sorts before lower case, digits first,
// and only the first manual in title order is treated as the manual.
const juce::String smallSetJson = R"({
  "beta notes": "B text",
  "User manual Two": "Second manual",
  "Alpha Guide": "A text\nwith two lines",
  "9 Tips": "Nine",
  "Owners Manual": "First manual"
})";

TEST(ReferenceDocuments, TheCompiledInSetHoldsTheTwelveDocumentsInTheirOrder)
{
    const auto& library = AIReferenceManager::getLibrary();

    const juce::StringArray expected{"KAVO 3 Operating Modes",
                                     "KAVO Filter Settings",
                                     "Blending Hearing Profiles With KAVO",
                                     "Getting Started With KAVO Intermediate",
                                     "Getting Started With KAVO Simply",
                                     "Graphing In KAVO",
                                     "Index",
                                     "Low End Balance With KAVO",
                                     "Multiband Editors In KAVO",
                                     "Understanding KAVO Under The Hood",
                                     "Understanding Hearing And Correction",
                                     "User Manual KAVO Studio For AI"};
    // The load order is read through the test-support accessor and compared entry by entry.
    EXPECT_EQ(testsupport::ReferenceLibraryAccess::titlesInLoadOrder(library), expected);

    for (const auto& title : expected)
    {
        const auto text = library.getText(title);
        EXPECT_GT(text.length(), 1000) << title;
        // The build keeps the body only: no heading line, no trailing blank lines.
        EXPECT_FALSE(text.startsWith("#")) << title;
        EXPECT_FALSE(text.endsWith("\n")) << title;
    }
}

TEST(ReferenceDocuments, TheSectionPutsTheFirstManualFirstAndTheRestInTitleOrder)
{
    // getTitlesInTitleOrder sorts by character code, so "9 Tips" comes before the upper-case
    // titles and "beta notes" comes last.
    const auto library = ReferenceLibrary::fromJson(smallSetJson);
    ASSERT_EQ(library.size(), 5);
    EXPECT_EQ(library.getTitlesInTitleOrder(),
              (juce::StringArray{"9 Tips", "Alpha Guide", "Owners Manual", "User manual Two", "beta notes"}));

    testsupport::LogCapture log;
    const auto section = library.buildSection("How do I set the drive?");

    // The first manual in title order leads with a (MANUAL) tag, and the others follow in title
    // order. Each entry is "## Reference: <title>\n\n<text>\n\n".
    EXPECT_EQ(section, "# Search Results for: How do I set the drive?\n\n"
                       "## Reference: Owners Manual (MANUAL)\n\nFirst manual\n\n"
                       "## Reference: 9 Tips\n\nNine\n\n"
                       "## Reference: Alpha Guide\n\nA text\nwith two lines\n\n"
                       "## Reference: User manual Two\n\nSecond manual\n\n"
                       "## Reference: beta notes\n\nB text\n\n");
    // The log gives each text's length, for example 21 chars for "A text\nwith two lines", then
    // the sum 12+4+21+13+6 = 56, then the full section length with headings.
    EXPECT_EQ(log.lines(), std::vector<juce::String>{
                               "AIReferenceManager: Reference summary for 'How do I set the drive?':\n"
                               "  - Owners Manual: 12 chars\n"
                               "  - 9 Tips: 4 chars\n"
                               "  - Alpha Guide: 21 chars\n"
                               "  - User manual Two: 13 chars\n"
                               "  - beta notes: 6 chars\n"
                               "Total: 5 references, 56 chars in reference content, " +
                               juce::String(section.length()) + " chars including formatting"});
}

TEST(ReferenceDocuments, TheQueryOnlyNamesTheSectionAndIsShortenedInTheLogOnly)
{
    const auto library = ReferenceLibrary::fromJson(smallSetJson);
    const juce::String longQuery = "Please explain the three operating modes in detail";

    testsupport::LogCapture log;
    const auto section = library.buildSection(longQuery);

    EXPECT_TRUE(section.startsWith("# Search Results for: " + longQuery + "\n\n## Reference: Owners Manual"));
    // The section grows by the query's length minus the single letter of "x", so the query is
    // never shortened in the section.
    EXPECT_EQ(section.length(), library.buildSection("x").length() + longQuery.length() - 1);
    // In the log, the query is cut to its first 30 characters followed by "...".
    EXPECT_TRUE(log.lines().front().startsWith(
        "AIReferenceManager: Reference summary for 'Please explain the three opera...':\n"));
}

TEST(ReferenceDocuments, TextThatIsNoObjectGivesNoDocumentsAndAHeadingOnlySection)
{
    // Empty text, invalid JSON, an array and a bare string are none of them objects. Each gives an
    // empty library, a failure log and a section with only the heading.
    for (const auto* text : {"", "not json", "[\"a\", \"b\"]", "\"just a string\""})
    {
        testsupport::LogCapture log;
        const auto library = ReferenceLibrary::fromJson(text);
        EXPECT_TRUE(library.isEmpty()) << text;
        EXPECT_TRUE(log.contains("AIReferenceManager: Failed to parse reference JSON")) << text;
        EXPECT_EQ(library.buildSection("q"), "# Search Results for: q\n\n") << text;
    }
}

TEST(ReferenceDocuments, LoadingLogsEachDocumentAndTheCount)
{
    testsupport::LogCapture log;
    // Non-string values are turned into text: 42 becomes "42" and null becomes empty, and each
    // still counts as loaded.
    const auto library = ReferenceLibrary::fromJson(R"({"One": "abc", "Two": 42, "Three": null})");

    EXPECT_EQ(library.getText("Two"), "42");
    EXPECT_EQ(library.getText("Three"), "");
    // One log line per member in JSON order, then the total count.
    EXPECT_EQ(log.lines(), (std::vector<juce::String>{
                               "AIReferenceManager: Loaded reference: One (3 chars)",
                               "AIReferenceManager: Loaded reference: Two (2 chars)",
                               "AIReferenceManager: Loaded reference: Three (0 chars)",
                               "AIReferenceManager: Successfully loaded 3 reference materials from JSON"}));
}

TEST(ReferenceDocuments, TheContextListsTheTitlesAndNamesTheFolder)
{
    const auto library = ReferenceLibrary::fromJson(smallSetJson);
    const juce::File folder("/opt/kavo ai/References");

    // The titles follow the sorted title order, and the folder is named by its full path because
    // it is outside the home folder.
    EXPECT_EQ(
        AIAgent::buildInitialContext(library.getTitlesInTitleOrder(), folder),
        "You are an AI assistant for KAVO Studio, a sophisticated audio processing application designed for "
        "hearing correction and sound personalization. You help people understand and use KAVO Studio "
        "effectively. Always address the listener directly ('your hearing profile' not 'the user's "
        "profile'). "
        "Keep explanations concise and conversational.\n\n"
        "Reference materials are located at: " +
            folder.getFullPathName() +
            "\n"
            "These materials include tutorials, user manual, and technical documentation about KAVO "
            "Studio.\n\n"
            "Available reference materials:\n"
            "- 9 Tips\n- Alpha Guide\n- Owners Manual\n- User manual Two\n- beta notes\n\n"
            "Reference content is available in the files listed above. These files contain detailed "
            "information "
            "about KAVO Studio features, usage, and technical specifications.\n\n"
            "When responding to queries:\n"
            "1. Always speak DIRECTLY to the person (use 'you' and 'your', not 'the user')\n"
            "2. Keep explanations BRIEF - 5 sentences maximum for technical explanations\n"
            "3. Focus on the most important changes when explaining preset selections\n"
            "4. Use conversational language and avoid excessive technical jargon\n"
            "5. For preset recommendations, explain how they benefit the PERSON'S specific hearing\n"
            "6. Avoid listing every preset change - focus only on the most significant ones\n");
}

TEST(ReferenceDocuments, TheContextNamesAFolderInsideTheHomeFolderFromTilde)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto separator = juce::File::getSeparatorString();
    // A folder inside home is named from "~" with separators, and home itself becomes "~". A
    // sibling whose name merely starts with the home folder's name, such as <home>2, is not inside
    // home and keeps its full path.
    const struct
    {
        juce::File folder;
        juce::String named;
    } cases[] = {
        {home.getChildFile("kavo ai").getChildFile("References"),
         "~" + separator + "kavo ai" + separator + "References"},
        {home, "~"},
        {home.getSiblingFile(home.getFileName() + "2").getChildFile("References"),
         home.getSiblingFile(home.getFileName() + "2").getChildFile("References").getFullPathName()},
    };

    for (const auto& testCase : cases)
    {
        // An empty title list is enough because only the folder line is checked.
        const auto context = AIAgent::buildInitialContext({}, testCase.folder);
        EXPECT_TRUE(context.contains("Reference materials are located at: " + testCase.named + "\n"))
            << testCase.named;
    }
}

TEST(ReferenceDocuments, ThePromptJoinsContextSectionAndQuestion)
{
    // The section keeps its own trailing blank line and one more is added, giving four newlines
    // before "User query". With an empty section the middle part is left out.
    EXPECT_EQ(
        AIAgent::buildPrompt("CONTEXT", "# Search Results for: q\n\n", "q"),
        "CONTEXT\n\nRelevant information for this query:\n# Search Results for: q\n\n\n\nUser query: q");
    EXPECT_EQ(AIAgent::buildPrompt("CONTEXT", "", "q"), "CONTEXT\n\nUser query: q");
}

TEST(ReferenceDocuments, TheAgentBuildsItsContextOnceAndSendsEveryDocument)
{
    AIAgent agent;
    testsupport::LogCapture log;
    agent.initialize();
    agent.initialize();
    // initialize is called twice but logs once, so the second call does nothing.
    EXPECT_EQ(log.count("AIAgent: Initializing..."), 1);

    const auto& library = AIReferenceManager::getLibrary();
    const auto context = agent.getInitialContext();
    // The agent's context must match what buildInitialContext gives for the shared library's
    // titles and the references folder.
    EXPECT_EQ(context, AIAgent::buildInitialContext(library.getTitlesInTitleOrder(),
                                                    AIReferenceManager::getReferencesDirectory()));

    const auto prompt = agent.formatQueryWithReferences("What is DRIVE?");
    // In the compiled-in set, "User Manual KAVO Studio For AI" is the manual that leads the
    // section.
    EXPECT_TRUE(prompt.startsWith(context + "\n\nRelevant information for this query:\n"
                                            "# Search Results for: What is DRIVE?\n\n"
                                            "## Reference: User Manual KAVO Studio For AI (MANUAL)\n\n"));
    EXPECT_TRUE(prompt.endsWith("\n\n\n\nUser query: What is DRIVE?"));
    // Every document's full text is in the prompt, so the query filters nothing out.
    for (const auto& title : library.getTitlesInTitleOrder())
        EXPECT_TRUE(prompt.contains(library.getText(title))) << title;
}

TEST(ReferenceDocuments, TheReferencesFolderBesideTheExecutableIsNamedWhenItExists)
{
    const auto installation =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    const auto references = installation.getChildFile("References");
    // The test requires that no References folder exists there at first; without it, the
    // installation folder itself is named.
    ASSERT_FALSE(references.exists());

    EXPECT_EQ(AIReferenceManager::getReferencesDirectory(), installation);

    ASSERT_TRUE(references.createDirectory());
    const auto found = AIReferenceManager::getReferencesDirectory();
    // Deleted before the check, so a failing expectation still leaves no folder behind.
    references.deleteRecursively();
    EXPECT_EQ(found, references);
}
} // namespace
