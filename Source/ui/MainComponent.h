#pragma once

#include "account/ProfileAnswer.h"
#include "account/SignInFlow.h"
#include "ai/AIAgent.h"
#include "ai/AITextEntryBox.h"
#include "ai/AITranscript.h"
#include "ai/PresetAssistant.h"
#include "generation/BatchPresetEntry.h"
#include "generation/RandomizedPresetJob.h"
#include "hearing/KAVOFilterProcessor.h"
#include "hearing/LatestFilterResponse.h"
#include "hearing/SimpleFilterResponseGraph.h"
#include "presets/PresetParameters.h"
#include "ui/AIResponseLookAndFeel.h"
#include "ui/OpaqueTextEditor.h"
#include "ui/PillButtonLookAndFeel.h"
#include "ui/PillShapedTextEditorLookAndFeel.h"
#include "ui/ShowPasswordButtonLookAndFeel.h"
#include "ui/TableLookAndFeel.h"
#include "ui/TrackedWorkerThreads.h"

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>
#include <vector>

namespace account
{
struct SignInAnswer;
}

class CustomErrorDialog;
class CustomNotificationDialog;
class ExportWarningDialog;
class SignupDialog;
class TwoFactorAuthDialog;

namespace testsupport
{
struct MainComponentAccess;
}

// The main window's only content component: it owns every page control, the audio device, the AI
// client, the sign-in state, the API thread ("API Thread": itself) and the periodic timer, and it drives
// every page. Its member functions live in the folder of the subsystem they belong to:
//   ui/          construction, layout, painting, AppState mirroring, dialogs, warning states, timer,
//                API thread, navigation, the button router and key/mouse dispatch
//                (MainComponent_Dispatch.cpp)
//   generation/  preset generator page and its actions: Get Started, Randomize, Batch Presets, Cancel,
//                migration (MainComponent_GetStarted.cpp, MainComponent_Generation.cpp,
//                MainComponent_Batch.cpp, MainComponent_GeneratorPage.cpp,
//                MainComponent_GeneratorStartup.cpp)
//   account/     sign-in, two-factor, sign-up, hearing tests, Account page (MainComponent_SignIn.cpp,
//                MainComponent_TwoFactor.cpp, MainComponent_Signup.cpp, MainComponent_HearingTests.cpp,
//                MainComponent_AccountPage.cpp)
//   ai/          KAVO AI page, usage line, progress animation and the preset assistant
//                (MainComponent_AIChat.cpp, MainComponent_AIUsage.cpp, MainComponent_AIProgress.cpp,
//                MainComponent_PresetAssistant.cpp, MainComponent_PresetSecondPass.cpp)
//
// Threads: controls are touched on the message thread only. Work that runs elsewhere (the API thread,
// workers started with launchWorker, AppState listener calls made on other threads) reaches the window
// through postToUi(), whose steps do nothing once the component is gone. State and controls are public:
// the page-driving members of several subsystems and their tests use them directly.
class MainComponent : public juce::Component,
                      public juce::Button::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Thread,
                      public juce::ValueTree::Listener,
                      public juce::Timer,
                      public juce::TableListBoxModel,
                      private LatestFilterResponse::Listener
{
public:
    enum View : int
    {
        Home = 0,
        HearingTests = 1,
        PresetGenerator = 2,
        AIAssistant = 3,
        Account = 4,
        Player = 5
    };

    enum ApiRequest : int
    {
        Login = 0,
        Registration = 1,
        FetchTests = 2,
        SyncTests = 3
    };

    // What a registration request came to; the API thread hands it to onSignupSucceeded.
    struct SignupResult
    {
        enum class Outcome
        {
            failed,             // the failure step has been posted already
            signedIn,           // the answer carried a token: stored on the message thread
            createdWithoutToken // the account exists but the user still has to sign in
        };

        Outcome outcome = Outcome::failed;
        juce::String token;
        juce::int64 expirationTime = 0;
        juce::String fullName, email;
    };

    // Link-style text buttons of the login form: no background, one underlined 14 pt line.
    class SignupLinkLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SignupLinkLookAndFeel();
        ~SignupLinkLookAndFeel() override;

        void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
        juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
        void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                            bool shouldDrawButtonAsDown) override;
    };

    MainComponent();
    ~MainComponent() override;

    //==============================================================================
    // Framework overrides
    void mouseDown(const juce::MouseEvent& event) override;             // ui/MainComponent_Dispatch.cpp
    void paint(juce::Graphics& g) override;                             // ui/MainComponent_Paint.cpp
    void resized() override;                                            // ui/MainComponent_Layout.cpp
    void buttonClicked(juce::Button* button) override;                  // ui/MainComponent_Dispatch.cpp
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override; // ui/MainComponent_Dispatch.cpp
    void run() override;                                                // ui/MainComponent_ApiThread.cpp
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void timerCallback() override; // ui/MainComponent_Timer.cpp

    // Tests table model (account/MainComponent_HearingTests.cpp)
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height,
                            bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                   bool rowIsSelected) override;
    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent& event) override;
    int getColumnAutoSizeWidth(int columnId) override;

    //==============================================================================
    // Threads and posting (ui/MainComponent.cpp)

    // Runs `job` on a worker thread that the destructor stops and waits for (bounded). Jobs never touch
    // controls: they post their UI steps with postToUi. False when the window is closing.
    bool launchWorker(const juce::String& threadName, std::function<void()> job);

    // Runs `step` on the message thread later, unless the component has been deleted by then.
    // Callable from any thread.
    void postToUi(std::function<void(MainComponent&)> step) const;

    // Message thread: takes a dialog, notice or overlay out of its slot, hides it at once and destroys
    // it in a posted step. Whatever a click, key or timer dismisses leaves through here, so no component
    // is destroyed while its parent's children handle an event (a radio group walking its siblings).
    template <typename ComponentType>
    void dismissLater(std::unique_ptr<ComponentType>& slot)
    {
        dismissComponentLater(std::unique_ptr<juce::Component>(slot.release()));
    }
    void dismissComponentLater(std::unique_ptr<juce::Component> component);

    // Message thread: starts the API thread for one request (ui/MainComponent_ApiThread.cpp). A run
    // that is just ending is waited for briefly; false when a request is still under way.
    bool startApiRequest(ApiRequest request);
    // API thread: posts a result of the tests list or download; it runs only while the session that
    // started the request is current.
    void postSessionResult(std::function<void(MainComponent&)> step) const;
    // Message thread, after every run of the API thread: starts a tests list that was refused while
    // the thread was busy (once).
    void onApiThreadFinished();

    //==============================================================================
    // AppState mirroring (ui/MainComponent_StateMirroring.cpp). Callable from any thread.
    void updateUIFromAppState();

    // Errors and notices (ui/MainComponent_Dialogs.cpp)
    void showErrorDialog(const juce::String& title, const juce::String& message); // any thread
    static void repostErrorDialog(juce::Component::SafePointer<MainComponent> component, juce::String title,
                                  juce::String message);
    void showMigrationCompleteNotification(int migratedCount);

    // Warning-states file (ui/MainComponent_WarningStates.cpp)
    void loadWarningStates();
    void saveWarningStates();
    static juce::File getWarningStatesFile();

    // Navigation and links (ui/MainComponent_Navigation.cpp)
    // Switches to the page and marks its navigation button; the Preset Generator page has its own entry.
    void showPage(View view);
    juce::Button& navigationButtonFor(View view);
    void highlightNavigationButton(const juce::Button& current);
    void openTermsPage();
    void openProductPage();
    void openHearingTestPage();
    void togglePasswordVisibility();
    void onSignupLinkClicked();
    void openForgotPasswordPage();
    void showPresetGeneratorPage();

    //==============================================================================
    // Preset generation (generation/)
    void runGetStartedFlow();        // generation/MainComponent_GetStarted.cpp
    void onRandomizeClicked();       // generation/MainComponent_Generation.cpp
    void onBatchPresetsClicked();    // generation/MainComponent_Batch.cpp
    void resetPresetGeneratorPage(); // Cancel (generation/MainComponent_GeneratorPage.cpp)
    void launchPresetMigration();    // generation/MainComponent_GeneratorPage.cpp
    void initializeSubpresetCache();
    void createPresetGeneratorPanel();
    static void installFilterResponseCallback();
    void registerForFilterResponseCallback();
    static void filterResponseUpdateCallback(const KAVOFilterProcessor::FilterResponse& response);
    void updateFilterResponseGraph(const KAVOFilterProcessor::FilterResponse& response);
    juce::String getNextAutoPresetName();
    void generateRandomizedPreset(const juce::String& presetName);
    juce::StringArray generateBatchPresetNames(int count);
    void startBatchPresets(const juce::StringArray& names);
    void toggleProfileSelectionMode();
    void updateProfileModeButton();
    void showPresetOperationStatus(const juce::String& text);
    void presetGeneratorNoticeAccepted();
    void presetGeneratorNoticeDeclined();
    static void profileAnalysisProgress(const juce::String& text);

    // Starts one randomized preset job; `onJobEnded` (may be empty) runs on the job's thread when it
    // ends, also when it could not start. False when no job was started.
    using RandomizeJobCompletion = std::function<void(const RandomizedPresetJob::Result&)>;
    bool startRandomizedPresetJob(const juce::String& presetName, RandomizeJobCompletion onJobEnded);
    void runRandomizedPresetJob(const juce::String& presetName, const RandomizeJobCompletion& onJobEnded);
    void reportRandomizeProgress(const juce::String& presetName, const juce::String& message);
    void showPresetSelections(const juce::String& message);
    void runBatchGeneration(int count, int iteration);
    bool hasBatchPresets() const;

    // Account, sign-in and hearing tests (account/)
    void updateUIForAutoLogin();
    void attemptLogin();
    void performLogout();
    void showLoginForm(); // after the session ended without a sign-out (expired or rejected token)
    void showSignupDialog();
    void onSignupSubmitted(const juce::String& fullName, const juce::String& email,
                           const juce::String& password);
    void onSignupLoginLinkClicked();
    SignupResult performSignup(const juce::String& fullName, const juce::String& email,
                               const juce::String& password); // API thread
    void onSignupSucceeded(const SignupResult& result);
    void onEmailAlreadyRegistered();
    void onRegistrationError();
    void onRegistrationConnectionError();
    void onRegistrationException(const juce::String& message);
    bool fetchUserProfile();

    // Hearing tests (account/MainComponent_HearingTests.cpp). The fetch and download run on the API thread;
    // the on*/show* steps run on the message thread.
    enum class TestDataOutcome
    {
        fetched,
        failed,        // no usable data; the run goes on with the next test
        tokenRejected, // the server rejected the sign-in; the run stops
        refused        // the request could not be made (token, temporary folder); the run stops
    };
    struct TestSyncSummary
    {
        int synced = 0;              // files written
        int notSaved = 0;            // fetched, but the file could not be written
        bool tokenRejected = false;  // the run stopped at a rejected sign-in
        bool requestRefused = false; // the run stopped at a request that could not be made
    };
    // False when the API thread was busy and the list was not requested.
    bool fetchTests();
    bool fetchTestsFromServer();
    bool parseTestsResponse(const juce::var& answer);
    // Empties the list and its marks and shows the empty table (sign-out).
    void clearTestList();
    void showTestsFetchResult(bool succeeded, int count);
    void onTestsConnectionError();
    void showTestsFetchError(const juce::String& message);
    void onServerRejectedToken(const juce::String& detail);
    void showDataExportNotice();
    void onDataExportAgreed();
    void onDataExportCancelled();
    static juce::File getServerAccountProfileFolder();
    bool isTestAlreadySynced(const juce::String& testId);
    TestDataOutcome fetchTestData(const juce::String& testId, juce::String& rows);
    bool saveTestDataAsProfile(const juce::String& testName, const juce::String& rows);
    void onTestNotSelected(const juce::String& testName);
    void onTestIdRefused(const juce::String& testName);
    void onTestAlreadyExists(const juce::String& testId);
    void onTestNotSaved(const juce::String& testName);
    void showTestDataError(const juce::String& testId, const juce::String& message);
    void onTestsSyncFinished(const TestSyncSummary& summary);
    void reportApiThreadBusy();
    void showOperationError(const juce::String& message);
    void onUnknownLoginError();

    // Account page (account/MainComponent_AccountPage.cpp), message thread unless said otherwise.
    void createAccountView();
    void updateAccountUserInfo();
    void onTwoFactorToggleClicked();
    void onEmailCommunicationToggleClicked();
    // Steps the profile fetch posts: the address is the one its answer held, which the e-mail
    // preference update then uses.
    void onUserProfileFetched(const juce::String& profileEmail);
    void onEmailNotificationsStateFetched(bool enabled);
    void onTwoFactorStateFetched(bool enabled);
    void onEmailPreferenceUpdated(bool enabled);
    // Puts the toggle back to `stateBeforeClick` and tells the user.
    void onEmailPreferenceUpdateFailed(bool stateBeforeClick);
    std::unique_ptr<CustomErrorDialog> createTwoFactorSetupDialog();
    bool updateTwoFactorAuth(bool enabled); // blocks the calling thread for the request
    // Worker thread: the inputs are copies taken on the message thread when the toggle was clicked.
    void runEmailPreferenceUpdate(bool enabled, const juce::String& email, const juce::String& token);
    bool updateEmailCommunication(bool enabled, const juce::String& email, const juce::String& token);

    // Sign-in, the saved-token check and sign-out (account/MainComponent_SignIn.cpp); message thread
    // unless marked. Each attempt has an id: its posted results run only while it is the current one.
    bool isCurrentSignIn(int signInId) const;
    // launchWorker for a step of the current attempt, which is stopped (its request's child process
    // killed) once the attempt is dropped: a new attempt neither waits for it nor meets its files.
    bool launchSignInWorker(const juce::String& threadName, std::function<void()> job);
    void endSignInAttempt();
    void performInitialAuthentication(const juce::String& email, const juce::String& password,
                                      int signInId); // worker
    void onInitialAuthResponse(const juce::String& answerText);
    bool processLoginResponse(const juce::String& answerText);
    void onInitialAuthConnectionError();
    void showLoginFailure(const juce::String& message);
    void showLoginException(const juce::String& what);
    void checkAccountSettingsAfterLogin(const juce::String& token, int signInId); // worker
    // Runs a worker step of an attempt; what it reports, and an exception it throws, become steps on
    // the message thread that run only while the attempt is current.
    using SignInReport = std::function<void(std::function<void(MainComponent&)>)>;
    void runSignInWorkerStep(int signInId, const std::function<void(const SignInReport&)>& step);
    void onUserProfileFetchFailed();
    void onAccountTwoFactorStatus(bool enabled);
    void onTwoFactorVerificationRequired();
    void completeLogin(const juce::String& token);
    void storeSignInToken(const juce::String& token);
    void showSignedInHome();
    // The profile check of a token: the saved one at start, or a new one after a two-factor
    // verification or a sign-up, which signs in only once the check has passed.
    enum class TokenCheck
    {
        savedAtStart,
        afterTwoFactor,
        afterSignUp
    };
    void validateSavedToken(const juce::String& token, int signInId, TokenCheck check,
                            const juce::String& fullName, const juce::String& email); // worker
    void completeAutoLogin(bool valid);
    // A new sign-in whose token is held (not saved, not signed in) while its profile is checked.
    void startNewSignInCheck(TokenCheck check, const juce::String& fullName = {},
                             const juce::String& email = {});
    void completeNewSignIn(TokenCheck check, const juce::String& fullName, const juce::String& email);
    void failNewSignIn(TokenCheck check);
    // Ends whatever sign-in attempt runs (its results are dropped, its code dialog closes) and starts
    // a new one.
    void beginSignInAttempt();
    void closeTwoFactorDialog();
    void removeSignedInUserFiles();
    // Every end of a session (sign-out, expiry, a rejected refresh, a failed saved-token check): the
    // work still running for it is dropped and nothing of its user stays in the window.
    void endSignedInSession();
    void forgetSignedInUser();

    // Two-factor sign-in (account/MainComponent_TwoFactor.cpp); message thread, where both requests
    // block while they run.
    void onInitialAuthTwoFactorRequired(const account::SignInAnswer& answer, const juce::String& email);
    void onLegacyTwoFactorRequired(const account::SignInAnswer& answer, const juce::String& email);
    void showTwoFactorStep(const juce::String& email);
    bool requestTwoFactorCode(); // true when the server accepted the request
    void resendTwoFactorCode();
    void verify2FACode(const juce::String& code);
    bool processTwoFactorVerificationResponse(const juce::String& answerText);
    void reportVerificationFailure(const juce::String& title, const juce::String& message,
                                   bool markStatusFailed);
    void showTwoFactorVerificationError(const juce::String& message);
    void cancelTwoFactorVerification();
    void endTwoFactorAttempt();

    // Profile and preferences (account/MainComponent_Profile.cpp). The requests run on any thread;
    // fetchUserProfile and fetchUserPreferences need a signed-in user.
    std::optional<account::ProfileAnswer> requestUserProfile(const juce::String& token);
    std::optional<account::PreferencesAnswer> requestUserPreferences(const juce::String& token);
    void applyUserProfile(const account::ProfileAnswer& profile); // any thread
    bool fetchUserPreferences();
    void applyUserPreferences(const account::PreferencesAnswer& preferences);

    // AI assistant (ai/)
    void createAIAssistantPanel();
    void createPresetAIAssistantPanel();
    // The parts both AI panels are built of, added hidden (ai/MainComponent_AIPanels.cpp).
    void addAIQuestionBox(AITextEntryBox& box, const juce::String& hint, int charsPerLine,
                          int referenceWidth);
    // Adds the read-only transcript, hidden and empty; each panel writes its own welcome text.
    void addAITranscript(juce::TextEditor& transcript);
    void sendAIQuestion();
    void sendAnthropicRequest(const juce::String& question);
    void runAIChatRequest(const juce::String& question); // worker thread
    void appendAIChatResponse(const juce::String& answer);
    void appendAIChatError(const juce::String& message);
    // The answer of a request whose session ended: nothing of it is shown (ai/MainComponent_AISession.cpp).
    void dropAIChatAnswer();
    void dropAIPresetAnswer();
    // A request the usage limits refused: the panel's box shows the message, it and its Send button are
    // disabled, and the transcript (when given) gets the message (ai/MainComponent_AIUsage.cpp).
    void showAILimitRefusal(juce::TextEditor& questionBox, juce::Button& sendButton,
                            juce::TextEditor* transcript, const juce::String& message);
    void restoreAIPanelsAfterRefusal();

    // Preset assistant (ai/MainComponent_PresetAssistant.cpp, ai/MainComponent_PresetSecondPass.cpp)
    juce::String createAIPresetSelectionPrompt(const juce::String& description,
                                               const juce::StringArray& categories,
                                               const PresetAssistant::Catalogue& catalogue);
    void generateAIPresetFromDescription(const juce::String& description, bool isFirstPass); // worker
    void finishAIRequestProgress();                                                          // any thread
    void applyAIPresetResult(const AIPresetResult& result);
    void storeAIPresetOutput(const juce::String& text, bool isFirstPass);
    void resetAIPresetControls();
    void showAIPresetFailure(const juce::String& message, bool isFirstPass);
    void restorePresetPageAfterRefusal(const juce::String& message, bool isFirstPass);
    // No pass runs or waits any more (message thread).
    void stopPresetPasses();
    // The generator buttons take clicks again, and the assistant's box and Send unless the limits refused.
    void enablePresetPageControls();
    bool decideSecondPass(const AIPresetResult& firstPass);
    void startSecondPass(const SecondPassRequest& request);
    void prepareSecondPassUI(const juce::String& transcriptText);
    void runSecondPass(const juce::String& requestText); // worker
    void finishTwoPassProcess();
    void showAIPresetError(const juce::String& message);
    // Sets the assistant's transcript and the state text the periodic UI refresh copies into it, so a
    // refresh never puts back an older transcript.
    void showPresetTranscript(const juce::String& text);
    // The page's Send: checks the description, locks the generator buttons and starts the first pass.
    void sendPresetRequest();
    void startAIPresetGeneration(const juce::String& description, bool isFirstPass);
    void startAIProgressTracking();
    void startFilterResponseAnimation();
    void updateThinkingAnimation(const juce::String& progressText);
    void resetPresetAssistantUI();
    // Ends a second pass that may be pending and clears the assistant's state texts, the instructions
    // set to the given text; the page's own controls are the caller's.
    void clearPresetAssistantState(const juce::String& instructionsText);
    void updateAIUsageDisplay();

    //==============================================================================
    // Theme: declared before every control so that they outlive them.
    PillButtonLookAndFeel pillButtonLookAndFeel;
    AIResponseLookAndFeel aiResponseLookAndFeel;
    TableLookAndFeel tableLookAndFeel;
    PillShapedTextEditorLookAndFeel pillShapedTextEditorLookAndFeel;
    ShowPasswordButtonLookAndFeel showPasswordButtonLookAndFeel;
    SignupLinkLookAndFeel signupLinkLookAndFeel;

    // Sign-in state and AI client (the flow and its token store first: the agent points at the store).
    account::SignInFlow signInFlow;
    LoginUtilities& loginUtilities = signInFlow.tokens(); // the flow's token store
    AIAgent aiAgent;

    // Page state
    int currentView = HearingTests;
    // The logo as drawn: logoWidth x logoHeight at (10, 10), the image already at that size in the
    // display's pixels. Null until loaded (logoLoaded), and for a logo file that cannot be decoded.
    static constexpr int logoHeight = 26;
    juce::Image logoImage;
    int logoWidth = 0;
    bool logoLoaded = false;

    // Top bar and navigation
    juce::TextButton homeButton, migrationButton, syncTestsButton, presetGeneratorButton, aiAssistantButton,
        accountButton, playerButton;
    juce::Label aiUsageLabel;
    juce::TextButton logoutButton;

    // Login form
    juce::Label loginTitleLabel, emailLabel;
    OpaqueTextEditor emailField{juce::String(), 0};
    juce::Label passwordLabel;
    OpaqueTextEditor passwordField{"passwordField", '*'};
    juce::TextButton showPasswordButton, loginButton;
    juce::Label forgotPasswordLabel, needAccountLabel;
    juce::TextButton signupLinkButton, termsLinkButton;

    // Login page side panels
    juce::Label featuresTitleLabel, loginHeadingLabel, featureSyncLabel, featureAnswersLabel,
        featurePresetsLabel, noticesTitleLabel, aiNoticeLabel;

    // Footer
    juce::Label legalNoticeLabel, versionLabel;

    // Home page
    juce::Label welcomeTitleLabel, welcomeTextLabel, downloadHintLabel;
    juce::TextButton productLinkButton, hearingTestLinkButton;

    // Sync Tests page
    juce::Label testsTitleLabel;
    juce::TableListBox testsTable;
    juce::TextButton sendResultsButton;
    juce::Label exportConsentLabel, statusLabel;

    // KAVO AI page (built by createAIAssistantPanel)
    AITextEntryBox aiQuestionBox;
    juce::TextButton aiSendButton;
    juce::TextEditor aiChatTranscript;
    juce::Label aiChatStatusLabel;

    // Preset Generator page (built by createPresetGeneratorPanel / createPresetAIAssistantPanel)
    AITextEntryBox presetAiQuestionBox;
    juce::TextButton presetAiSendButton;
    AITranscript presetAiTranscript;
    juce::Label presetAiStatusLabel;
    juce::Label howToUseTitleLabel, howToUseLabel;
    juce::TextButton getStartedButton, randomizeButton, testNewRandomizeButton, batchPresetsButton,
        profileModeButton;
    juce::Label generatorStatusLabel;
    juce::TextButton cancelButton;

    // Account page (built by createAccountView)
    juce::Label accountInfoLabel, twoFactorLabel;
    juce::ToggleButton twoFactorToggle;
    juce::Label emailCommunicationLabel;
    juce::ToggleButton emailCommunicationToggle;

    // Response graph, and two controls that are written to but never shown
    SimpleFilterResponseGraph filterResponseGraph;
    juce::Label currentPresetLabel;
    juce::TextEditor generatorLogEditor;

    // Dialogs (after the look-and-feels: a notification borrows pillButtonLookAndFeel)
    std::unique_ptr<CustomErrorDialog> activeErrorDialog;
    std::unique_ptr<CustomNotificationDialog> activeNotificationDialog;
    std::unique_ptr<ExportWarningDialog> presetGeneratorNoticeDialog;
    std::unique_ptr<ExportWarningDialog> dataExportNoticeDialog;
    std::unique_ptr<SignupDialog> signupDialog;
    std::unique_ptr<TwoFactorAuthDialog> twoFactorDialog;
    // The web link placed in the two-factor setup dialog.
    std::unique_ptr<juce::HyperlinkButton> twoFactorSetupLink;
    bool hasShownPresetGeneratorAlert = false;
    // The modal migration window while it is open: it belongs to the framework until dismissed.
    juce::Component::SafePointer<juce::Component> migrationWindow;
    // Dismissed and hidden, destroyed by the next posted step (before the look-and-feels they use).
    std::vector<std::unique_ptr<juce::Component>> dismissedComponents;

    // Audio
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer processorPlayer;

    // Account, sign-in and tests; the API thread reads the request members under requestLock.
    juce::String apiBaseUrl;
    int apiRequestType = FetchTests; // written before every start of the API thread
    // The sign-in (session) id when the API thread was last started; its session results carry it.
    std::atomic<int> apiRequestSignInId{0};
    // A tests list refused while the API thread was busy, to be requested when the run ends.
    bool testsFetchPending = false;
    juce::CriticalSection requestLock;
    juce::String requestPassword, requestFullName, requestSignupEmail;
    // The listed hearing tests (one row each) and their sync marks; every reader and writer, the table
    // model included, holds requestLock.
    juce::StringArray testNames, testIds, testDates;
    std::vector<bool> testSyncSelection;
    // accountLock guards the account fields: sign-in workers, the API thread and the message thread
    // all read and write them.
    juce::CriticalSection accountLock;
    juce::String accountUserName, accountUserEmail;
    // The e-mail address of the last profile answer (message thread only); empty before the first.
    juce::String profileEmailAddress;
    // True while an e-mail preference update runs; its toggle is disabled meanwhile (message thread).
    bool emailPreferenceUpdateRunning = false;
    bool hasFetchedData = false;
    // True only while the one-time fetch after sign-in runs (message thread only).
    static bool isFetchingInitialData;

    // Preset generation
    PresetParameters lastPresetParameters;
    std::vector<BatchPresetEntry> batchPresets;
    int batchIteration = 0;
    juce::String batchSummaryText;
    juce::CriticalSection batchSummaryLock;
    // Guards batchPresets: the batch worker fills it while jobs, Cancel and the page read or empty it.
    mutable juce::CriticalSection batchPresetsLock;
    // What the process-wide filter-response callback hands over; the window listens to it while it
    // exists (message thread only).
    static LatestFilterResponse& latestFilterResponse();
    void latestFilterResponseChanged(const FilterResponse& response) override;

    // AI assistant; the progress state is guarded by aiStateLock. Each panel has its own processing
    // flag and clears only its own: isChatProcessing for the chat, isAIProcessing for the preset assistant.
    std::array<int, 4> aiUsageCounters{0, 400, 0, 600}; // monthly used/limit, lifetime used/limit
    std::atomic<bool> isChatProcessing{false};
    // Set when the usage limits refused a panel's request; cleared when newer numbers allow requests.
    bool chatRefusedByLimits = false;
    bool presetRefusedByLimits = false;
    bool isFirstChatMessage = true;
    int sessionAIRequestCount = 0;
    int maxSessionAIRequests = 20;
    int aiDotCount = 0;
    std::atomic<bool> isAIProcessing{false};
    bool isSecondPassActive = false;
    bool isCurrentlyInFirstPass = false;
    juce::int64 aiStartTimeMs = 0;
    juce::String aiElapsedText;
    int aiProgressPhase = 0;
    juce::String aiProgressText;
    juce::CriticalSection aiStateLock;
    juce::String originalAIDescription;
    // The preset assistant's transcript after the first pass's result, shown again under the second.
    juce::String firstPassOutput;
    // The presets the current request wrote, and those it could not write (message thread only).
    juce::StringArray aiPresetsWritten, aiPresetsNotWritten;
    float recommendedDriveValue = 6.0f;

private:
    // Construction steps (ui/MainComponent_Controls.cpp)
    void createNavigationBar();
    void createUsageLabel();
    void createLoginForm();
    void createFooter();
    void createHomePanel();
    void createLoginSidePanels();
    void createResponseGraph();
    void createSyncTestsPage();
    void createLogoutButton();
    // Adds a hidden pill-shaped button with white text that reports its clicks to this component.
    void addPillButton(juce::TextButton& button, const juce::String& text, juce::Colour colour);
    std::future<juce::String> startOpeningAudioDevice();
    void finishOpeningAudioDevice(std::future<juce::String>& opening);
    void closeAudioDevice();
    void stopApiThread();

    // Layout steps (ui/MainComponent_Layout.cpp)
    void runInitialDataFetch();
    void layoutNavigationRow(int y);
    void applyVisibility(bool signedIn);
    void layoutSignInPage(juce::Rectangle<int> content);
    void layoutHomePage(juce::Rectangle<int> content);
    void layoutSyncTestsPage(juce::Rectangle<int> content);
    void layoutPresetGeneratorPage(juce::Rectangle<int> content);
    void layoutAIAssistantPage(juce::Rectangle<int> content);
    void layoutAccountPage(juce::Rectangle<int> content);
    void layoutFooter();

    // AppState mirroring
    void applyLoginStateToButton();

    // Requests without their exception handlers (account/MainComponent_Signup.cpp, _AccountPage.cpp)
    SignupResult requestRegistration(const juce::String& fullName, const juce::String& email,
                                     const juce::String& password);
    bool requestEmailCommunicationChange(bool enabled, const juce::String& email, const juce::String& token);
    bool requestTwoFactorRemoval(const juce::String& token);

    // Logo (ui/MainComponent_Paint.cpp)
    struct ScaledLogo
    {
        juce::Image image;
        int width = 0; // the drawn width
    };
    // Any thread.
    static ScaledLogo loadScaledLogo(const juce::File& logoFile, float pixelScale);
    void startLoadingLogo();
    void showLogo(const ScaledLogo& logo);

    // A handle to this component that any thread may copy (made once, on the message thread).
    juce::Component::SafePointer<MainComponent> safeThis;
    TrackedWorkerThreads workerThreads;
    // The work of sign-in attempts: asked to stop as soon as its attempt is dropped (signInFlow).
    TrackedWorkerThreads signInWorkers;

    // Tests wait for the workers to end through this friend (tests/support).
    friend struct testsupport::MainComponentAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
