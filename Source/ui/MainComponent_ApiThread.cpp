// The API thread: one account or hearing-test request per start; results are posted to the window.
#include "ui/MainComponent.h"

#include "account/HearingTestList.h"
#include "app/AppState.h"
#include "platform/PlatformPaths.h"

namespace
{
// A run posts its result as its last step; allow it this long to finish before refusing a new start.
constexpr int endingRunWaitMs = 500;
} // namespace

bool MainComponent::startApiRequest(ApiRequest request)
{
    // apiRequestType is read by the thread when it starts: write it only while no run is under way.
    if (isThreadRunning() && !waitForThreadToExit(endingRunWaitMs))
    {
        juce::Logger::writeToLog("WARNING: API Thread busy; request " + juce::String((int) request) +
                                 " not started");
        return false;
    }

    apiRequestType = request;
    apiRequestSignInId = signInFlow.currentAttempt();
    return startThread();
}

void MainComponent::postSessionResult(std::function<void(MainComponent&)> step) const
{
    // A request of a session that has ended (sign-out, expiry) reports nothing: its step finds another
    // sign-in current. A run stopped for other reasons still reports what it did.
    postToUi(
        [signInId = apiRequestSignInId.load(), step = std::move(step)](MainComponent& component)
        {
            if (component.isCurrentSignIn(signInId))
                step(component);
        });
}

void MainComponent::onApiThreadFinished()
{
    if (!testsFetchPending)
        return;

    // One more try for the list refused while the thread was busy; a second refusal waits for the
    // next layout.
    testsFetchPending = false;
    if (AppState::getInstance().isLoggedIn() && !hasFetchedData && fetchTests())
        hasFetchedData = true;
}

void MainComponent::run()
{
    try
    {
        const int request = apiRequestType;

        if (request == Registration)
        {
            juce::String fullName, email, password;
            {
                const juce::ScopedLock lock(requestLock);
                fullName = requestFullName;
                email = requestSignupEmail;
                password = requestPassword;
                // The window keeps no copy of the password once the request has it.
                requestPassword.clear();
            }

            const auto result = performSignup(fullName, email, password);
            postToUi([result](MainComponent& component) { component.onSignupSucceeded(result); });
        }
        else if (request == FetchTests)
        {
            const bool succeeded = fetchTestsFromServer();
            int count = 0;
            {
                const juce::ScopedLock lock(requestLock);
                count = testNames.size();
            }

            postSessionResult([succeeded, count](MainComponent& component)
                              { component.showTestsFetchResult(succeeded, count); });
            postSessionResult([](MainComponent& component) { component.fetchUserProfile(); });
        }
        else if (request == SyncTests)
        {
            // A folder that cannot be made shows as files that could not be saved.
            platform::createFolderTree(getServerAccountProfileFolder());

            juce::StringArray ids, names;
            std::vector<bool> selection;
            {
                const juce::ScopedLock lock(requestLock);
                ids = testIds;
                names = testNames;
                while (testSyncSelection.size() < (size_t) ids.size())
                    testSyncSelection.push_back(true);
                selection = testSyncSelection;
            }

            TestSyncSummary summary;
            for (int i = 0; i < ids.size() && !threadShouldExit(); ++i)
            {
                const auto id = ids[i];
                const auto name = names[i]; // empty when the name list is shorter
                const bool selected = (size_t) i >= selection.size() || selection[(size_t) i];

                if (!selected)
                {
                    postSessionResult([name](MainComponent& component)
                                      { component.onTestNotSelected(name); });
                    continue;
                }

                // The id goes into the address, the argument list and a file name.
                if (!hearingtests::isAcceptableTestId(id))
                {
                    juce::Logger::writeToLog("Skipping test '" + name + "': its id is not a valid test id");
                    postSessionResult([name](MainComponent& component) { component.onTestIdRefused(name); });
                    continue;
                }

                if (isTestAlreadySynced(id))
                {
                    postSessionResult([id](MainComponent& component) { component.onTestAlreadyExists(id); });
                    continue;
                }

                juce::String rows;
                const auto outcome = fetchTestData(id, rows);
                // Every further request would carry the same token and fail the same way: stop here.
                if (outcome == TestDataOutcome::tokenRejected || outcome == TestDataOutcome::refused)
                {
                    summary.tokenRejected = outcome == TestDataOutcome::tokenRejected;
                    summary.requestRefused = outcome == TestDataOutcome::refused;
                    break;
                }
                if (outcome != TestDataOutcome::fetched || threadShouldExit())
                    continue;

                if (saveTestDataAsProfile(name, rows))
                {
                    ++summary.synced;
                }
                else
                {
                    ++summary.notSaved;
                    postSessionResult([name](MainComponent& component) { component.onTestNotSaved(name); });
                }
            }

            postSessionResult([summary](MainComponent& component)
                              { component.onTestsSyncFinished(summary); });
        }
    }
    catch (const std::exception& e)
    {
        const juce::String text(e.what());
        postToUi([text](MainComponent& component) { component.showOperationError(text); });
    }
    catch (...)
    {
        postToUi([](MainComponent& component) { component.onUnknownLoginError(); });
    }

    postToUi([](MainComponent& component) { component.onApiThreadFinished(); });
}
