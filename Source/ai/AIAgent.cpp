/*
 * Builds the AI agent's system context and prompts, reads the bearer token and sign-in session
 * through the LoginUtilities pointer, and keeps the usage numbers in memory and on disk.
 * initialize builds the context once under initLock from the reference library's titles.
 * formatQueryWithReferences then joins that context, the reference section and the user's text
 * through buildPrompt. The usage numbers sit behind usageLock and leave only as copies.
 * loadUsageData reads the saved file, and saveUsageData writes it and posts usageUpdateCallback to
 * the message thread.
 */
#include "ai/AIAgent.h"

#include "account/ApiRequest.h"
#include "account/LoginUtilities.h"
#include "ai/AIReferenceManager.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "platform/TextFileReplacement.h"

#include <juce_events/juce_events.h>

namespace
{
// Writes one line through the JUCE logger, the only output this file uses for its diagnostics.
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Prompts leave the computer: a folder inside the home folder is named from "~", so the user's account
// name is not sent with every request.
juce::String withHomeAsTilde(const juce::File& folder)
{
    // When the home folder is unknown or is the root, every path would count as inside it, so the
    // full path is kept unchanged.
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    if (home == juce::File() || home.isRoot())
        return folder.getFullPathName();
    if (folder == home)
        return "~";
    if (folder.isAChildOf(home))
        return "~" + juce::File::getSeparatorString() + folder.getRelativePathFrom(home);
    return folder.getFullPathName();
}
} // namespace

// Clears both callbacks first; an update already posted by postUsageUpdate holds its own copy of
// the callback and still runs.
AIAgent::~AIAgent()
{
    usageUpdateCallback = nullptr;
    progressCallback = nullptr;
}

//==============================================================================
void AIAgent::initialize()
{
    // Concurrent first calls build the context only once: a second caller waits on the lock, then
    // finds initialized set and returns.
    const juce::ScopedLock lock(initLock);
    if (initialized)
        return;

    log("AIAgent: Initializing...");
    // The library must be loaded before the context is built, because the context lists its
    // titles.
    AIReferenceManager::initialize();
    prepareInitialContext();
    log("AIAgent: Initialization complete. Initial context size: " + juce::String(initialContext.length()) +
        " characters");
    // Set only after initialContext is complete, so a caller that tests isInitialized without the
    // lock never sees a half-built context.
    initialized = true;
}

juce::String AIAgent::getInitialContext() const
{
    // Copied under initLock so a reader never copies the string while initialize is writing it;
    // before initialize it is empty.
    const juce::ScopedLock lock(initLock);
    return initialContext;
}

void AIAgent::prepareInitialContext()
{
    const auto folder = AIReferenceManager::getReferencesDirectory();
    initialContext = buildInitialContext(AIReferenceManager::getLibrary().getTitlesInTitleOrder(), folder);
    log("AIAgent: Prepared initial context with references from: " + folder.getFullPathName());
}

juce::String AIAgent::buildInitialContext(const juce::StringArray& titlesInTitleOrder,
                                          const juce::File& referencesFolder)
{
    juce::String context =
        "You are an AI assistant for KAVO Studio, a sophisticated audio processing application designed for "
        "hearing correction and sound personalization. You help people understand and use KAVO Studio "
        "effectively. Always address the listener directly ('your hearing profile' not 'the user's "
        "profile'). "
        "Keep explanations concise and conversational.\n\n";

    context << "Reference materials are located at: " << withHomeAsTilde(referencesFolder)
            << "\nThese materials include tutorials, user manual, and technical documentation about KAVO "
               "Studio.\n\n";

    context << "Available reference materials:\n";
    // Only titles are listed here; document contents reach each prompt through the reference
    // section instead.
    for (const auto& title : titlesInTitleOrder)
        context << "- " << title << "\n";
    context << "\n";

    context << "Reference content is available in the files listed above. These files contain detailed "
               "information about KAVO Studio features, usage, and technical specifications.\n\n";

    context << "When responding to queries:\n"
               "1. Always speak DIRECTLY to the person (use 'you' and 'your', not 'the user')\n"
               "2. Keep explanations BRIEF - 5 sentences maximum for technical explanations\n"
               "3. Focus on the most important changes when explaining preset selections\n"
               "4. Use conversational language and avoid excessive technical jargon\n"
               "5. For preset recommendations, explain how they benefit the PERSON'S specific hearing\n"
               "6. Avoid listing every preset change - focus only on the most significant ones\n";
    return context;
}

juce::String AIAgent::buildPrompt(const juce::String& context, const juce::String& referenceSection,
                                  const juce::String& userText)
{
    // Example: context "C", an empty reference section and text "Hi" give "C\n\nUser query: Hi";
    // the reference heading appears only when there is a section.
    juce::String prompt = context + "\n\n";
    if (referenceSection.isNotEmpty())
        prompt << "Relevant information for this query:\n" << referenceSection << "\n\n";
    prompt << "User query: " << userText;
    return prompt;
}

juce::String AIAgent::formatQueryWithReferences(const juce::String& userText)
{
    log("AIAgent: Searching for relevant references for query: " + userText);
    // The section may be empty, and then buildPrompt leaves out its heading.
    const auto references = AIReferenceManager::searchReferences(userText);
    log("AIAgent: Found references of size: " + juce::String(references.length()) + " bytes");

    const auto context = getInitialContext();
    log("AIAgent: Initial context size: " + juce::String(context.length()) + " bytes");
    if (references.isNotEmpty())
        log("AIAgent: Added relevant references to prompt");

    const auto prompt = buildPrompt(context, references, userText);
    log("AIAgent: COMPLETE FORMATTED QUERY:\n" + prompt);
    log("AIAgent: Total query size: " + juce::String(prompt.length()) + " bytes");
    return prompt;
}

juce::String AIAgent::buildChatRequestBody(const juce::String& prompt)
{
    // account::jsonString supplies the quoted, escaped prompt; the layout around it, with CRLF
    // breaks and two blanks, is fixed here.
    return "{\r\n  \"query\": " + account::jsonString(prompt) + "\r\n}";
}

juce::String AIAgent::getAuthToken() const
{
    // Atomic because the window sets the pointer on the message thread while requests read it on
    // worker threads; null means there is no token source yet.
    const auto* holder = loginUtilities.load();
    if (holder == nullptr)
    {
        log("AIAgent: No LoginUtilities available, cannot authenticate");
        return {};
    }

    const auto token = holder->getToken();
    // At nine characters or more the log shows only the first and last four, so at least one stays
    // hidden; for example, a 12-character token logs 4, "...", 4 and hides 4. Shorter tokens are
    // never shown.
    if (token.length() >= 9)
        log("AIAgent: Using token for authentication: " + token.substring(0, 4) + "..." +
            token.substring(token.length() - 4));
    else if (token.isNotEmpty())
        log("AIAgent: Using token for authentication (token too short to redact safely)");
    else
        log("AIAgent: No authentication token available");
    return token;
}

juce::uint64 AIAgent::getSessionId() const
{
    const auto* holder = loginUtilities.load();
    // 0 stands for no token source, so work started with id 0 stays current only while
    // getSessionId still returns 0.
    return holder != nullptr ? holder->getSessionId() : 0;
}

bool AIAgent::isCurrentSession(juce::uint64 sessionId) const
{
    // Callers take the id before a long step and compare it afterwards; any change in the returned
    // id makes this false.
    return getSessionId() == sessionId;
}

//==============================================================================
AIUsage AIAgent::getUsage() const
{
    // Hands out a copy taken under the lock, so callers read one consistent set of numbers without
    // holding usageLock.
    const juce::ScopedLock lock(usageLock);
    return usage;
}

void AIAgent::setUsage(const AIUsage& newUsage)
{
    const juce::ScopedLock lock(usageLock);
    usage = newUsage;
}

juce::String AIAgent::getUsageStatusText() const
{
    return getUsage().getStatusText();
}

bool AIAgent::isLimitReached() const
{
    return getUsage().isLimitReached();
}

void AIAgent::loadUsageData()
{
    const auto file = AIUsage::getUsageFile();
    // A missing file leaves the default numbers in place.
    if (!file.existsAsFile())
    {
        log("AIAgent: No saved usage data found, using defaults");
        return;
    }

    // The file is ours, but read as if from outside: a damaged one must not stop the program starting.
    const auto read = platform::readRegularFile(file, AIUsage::maxUsageFileBytes);
    if (!read.succeeded())
    {
        log("AIAgent: Saved usage data not read: " + read.reason);
        return;
    }

    // The lock is taken only after the file is read, so disk access never blocks readers of the
    // numbers.
    const juce::ScopedLock lock(usageLock);
    // applyFileText decides whether the text is usable; the loaded numbers are logged only when it
    // reports success.
    if (usage.applyFileText(read.asText()))
        log("AIAgent: Loaded usage data from storage - Monthly: " + juce::String(usage.monthlyUsed) + "/" +
            juce::String(usage.monthlyLimit) + ", Lifetime: " + juce::String(usage.lifetimeUsed) + "/" +
            juce::String(usage.lifetimeLimit));
}

void AIAgent::saveUsageData()
{
    const auto file = AIUsage::getUsageFile();
    // The text comes from a copy taken under the lock, so the file holds one consistent set even
    // while a request updates the numbers.
    const auto text = getUsage().toFileText();

    bool saved = false;
    // An empty file location, or a parent folder that cannot be created, counts as a failed save.
    // Only a "written" outcome counts as saved, and the file gets owner-only access.
    if (file != juce::File() && platform::createFolderTree(file.getParentDirectory()))
    {
        saved = platform::replaceFileWithText(file, text, platform::FileAccess::ownerOnly) ==
                platform::ReplaceOutcome::written;
    }
    log(saved ? "AIAgent: Usage data saved to disk" : "AIAgent: Failed to save usage data to disk");

    // Listeners are told even when the write failed, because the numbers in memory have changed
    // either way.
    if (usageUpdateCallback)
    {
        log("AIAgent: Notifying listeners of usage data change");
        postUsageUpdate();
    }
}

void AIAgent::usageStatus()
{
    log("AIAgent: usageStatus() called - DEBUG CHECK");
    // With no registered callback nothing is posted; only the error line is logged.
    if (!usageUpdateCallback)
    {
        log("AIAgent: ERROR - usageUpdateCallback is NULL! Callback not registered properly.");
        return;
    }

    log("AIAgent: usageUpdateCallback is NOT null");
    log("AIAgent: Directly calling usage update callback with status: " + getUsageStatusText());
    postUsageUpdate();
}

void AIAgent::postUsageUpdate() const
{
    // The posted call holds its own copy of the callback, never the agent: the window's callback checks
    // that the window still exists.
    juce::MessageManager::callAsync(
        [callback = usageUpdateCallback]
        {
            // The copy captured at posting time is what runs, so an empty callback then stays
            // empty even if one is set later.
            if (callback)
                callback();
            log("AIAgent: Callback called via MessageManager::callAsync");
        });
}

juce::String AIAgent::enforceAILimits() const
{
    // The refusal text comes from one copy of the numbers, so it matches the limits at this
    // moment.
    const auto message = getUsage().getRefusalMessage();
    log("AI limits enforced: " + message);
    return message;
}

void AIAgent::testUsageCallback()
{
    log("AIAgent: testUsageCallback() called - MANUAL TEST");
    {
        const juce::ScopedLock lock(usageLock);
        // Changes the in-memory numbers only; nothing is saved here, so a later load or fetch
        // replaces them.
        usage.monthlyUsed = 42;
        usage.monthlyLimit = 100;
        usage.lifetimeUsed = 123;
        usage.lifetimeLimit = 2000;
    }
    // usageStatus posts the update, so the window shows these numbers on the message thread.
    usageStatus();
}
