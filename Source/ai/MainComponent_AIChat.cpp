// The KAVO AI page: a question chat about the plug-in. Questions go through AIAgent on a worker thread;
// every control change happens on the message thread.
#include "ai/TranscriptText.h"
#include "ui/MainComponent.h"
#include "ui/ThemeColours.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// sendAIQuestion also compares the box's text against this, so a box that still holds the hint
// wording counts as empty.
const juce::String questionHintText = "Ask a question about KAVO Studio...";

const juce::String chatWelcomeText =
    "Welcome to KAVO AI Assistant!\n\nI can answer general and technical questions about KAVO Studio and "
    "audio processing.\n\nI have access to company reference materials, but cannot create presets "
    "directly.\n\nNote: I'm still an AI model in training, so my responses are sometimes wrong.";

// Rewrites the whole text instead of inserting at the caret, then moves the caret to the end so
// the newest exchange scrolls into view.
void appendToTranscript(juce::TextEditor& transcript, const juce::String& text)
{
    transcript.setText(transcript.getText() + text, false);
    transcript.moveCaretToEnd();
}
} // namespace

void MainComponent::createAIAssistantPanel()
{
    // 95 characters per line at a 600-pixel reference width; the box rescales this limit from its
    // own width.
    addAIQuestionBox(aiQuestionBox, questionHintText, 95, 600);
    addPillButton(aiSendButton, "Send", ThemeColours::action);
    addAITranscript(aiChatTranscript);
    aiChatTranscript.setText(chatWelcomeText, false);

    addChildComponent(aiChatStatusLabel);
    aiChatStatusLabel.setFont(juce::Font(16.0f));
    aiChatStatusLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFD3D3D3));
}

void MainComponent::sendAIQuestion()
{
    const auto question = aiQuestionBox.getText();
    if (question.isEmpty() || question == questionHintText)
    {
        aiChatStatusLabel.setText("Please enter a question.", juce::dontSendNotification);
        return;
    }

    // The first question replaces the welcome text; each later one is appended after a blank line.
    if (isFirstChatMessage)
    {
        isFirstChatMessage = false;
        aiChatTranscript.setText("You: " + question, false);
    }
    else
    {
        aiChatTranscript.setText(aiChatTranscript.getText() + "\n\nYou: " + question, false);
    }

    aiQuestionBox.clear();

    {
        // A preset request that is running keeps its own animation timing.
        const juce::ScopedLock lock(aiStateLock);
        // If a preset request is already animating, its dot count and start time are kept so its
        // elapsed time stays right; the chat only raises its own flag.
        if (!isAIProcessing)
        {
            aiDotCount = 0;
            aiStartTimeMs = juce::Time::currentTimeMillis();
        }
        isChatProcessing = true;
    }
    // The 500 ms timer drives the "Thinking" dots for as long as isChatProcessing is set.
    startTimer(500);

    aiChatStatusLabel.setText("Thinking", juce::dontSendNotification);
    sendAnthropicRequest(question);
}

void MainComponent::sendAnthropicRequest(const juce::String& question)
{
    // The usage is copied once, so the limit check and the status line shown below use the same
    // numbers.
    const auto usage = aiAgent.getUsage();
    if (usage.isLimitReached())
    {
        // The refusal is posted, not applied directly. chatRefusedByLimits lets
        // restoreAIPanelsAfterRefusal reopen the box once newer numbers allow requests again.
        postToUi(
            [message = aiAgent.enforceAILimits()](MainComponent& component)
            {
                component.showAILimitRefusal(component.aiQuestionBox, component.aiSendButton,
                                             &component.aiChatTranscript, message);
            });
        chatRefusedByLimits = true;
        isChatProcessing = false;
        return;
    }

    log("sendAnthropicRequest: Using current values for AI usage display");
    aiUsageLabel.setText(usage.getStatusText(), juce::dontSendNotification);

    // If no worker starts, the error path re-enables the page at once, because no answer step will
    // ever arrive.
    if (!launchWorker("AI Chat Request", [this, question] { runAIChatRequest(question); }))
        appendAIChatError("The request could not be started.");
}

void MainComponent::runAIChatRequest(const juce::String& question)
{
    // Every exit posts exactly one ending step, so the page never stays disabled.
    try
    {
        // These run on the worker, so every control change is posted to the message thread. The
        // page stays disabled until the single ending step re-enables it.
        postToUi(
            [](MainComponent& component)
            {
                component.aiChatStatusLabel.setText("Processing your request...", juce::dontSendNotification);
                component.aiQuestionBox.setEnabled(false);
                component.aiSendButton.setEnabled(false);
            });
        postToUi([](MainComponent& component) { component.aiChatTranscript.moveCaretToEnd(); });

        log("Using existing AIAgent instance with registered callback");
        // Blocks this worker until the service answers. The stage callback only refreshes the
        // status label and ignores the stage text.
        const auto answer =
            aiAgent.processQuery(question,
                                 [this](const juce::String&)
                                 {
                                     postToUi(
                                         [](MainComponent& component) {
                                             component.aiChatStatusLabel.setText("Processing request...",
                                                                                 juce::dontSendNotification);
                                         });
                                 });

        // A session that ended while waiting gets dropAIChatAnswer, which frees the page without
        // showing any of the answer.
        if (answer.sessionEnded)
            postToUi([](MainComponent& component) { component.dropAIChatAnswer(); });
        else
            postToUi([text = answer.text](MainComponent& component)
                     { component.appendAIChatResponse(text); });
    }
    catch (const std::exception& e)
    {
        // The message text is copied into the posted step, because the exception object ends with
        // this catch block.
        postToUi([message = juce::String(e.what())](MainComponent& component)
                 { component.appendAIChatError(message); });
    }
    catch (...)
    {
        postToUi([](MainComponent& component) { component.appendAIChatError("Unknown error"); });
    }
}

void MainComponent::appendAIChatResponse(const juce::String& answer)
{
    // Display breaks are added to long runs before appending, so one long word cannot stall the
    // transcript's layout.
    appendToTranscript(aiChatTranscript, "\n\nAI: " + TranscriptText::withBreaksInLongRuns(answer));
    isChatProcessing = false;
    aiChatStatusLabel.setText("Ready", juce::dontSendNotification);

    aiQuestionBox.setEnabled(true);
    aiSendButton.setEnabled(true);
    aiQuestionBox.clear();
    // Focus is taken only while the box is on screen, since the user may have switched pages while
    // waiting.
    if (aiQuestionBox.isShowing())
        aiQuestionBox.grabKeyboardFocus();
}

// Unlike a response, an error leaves the question box's text alone and does not take focus.
void MainComponent::appendAIChatError(const juce::String& message)
{
    isChatProcessing = false;
    aiChatStatusLabel.setText("Error: " + message, juce::dontSendNotification);
    appendToTranscript(aiChatTranscript, "\n\nSystem: Error - " + message);
    aiQuestionBox.setEnabled(true);
    aiSendButton.setEnabled(true);
}
