#pragma once

#include "standin/StandinServer.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "ui/ExportWarningDialog.h"

#include <string>

namespace syncstest
{
using testsupport::ScopedEnvironment;

inline const juce::String userEmail = "listener@kavo.example";
inline const std::string listPath = "/api/v1/hearing-test/test/";
inline const std::string dataPathPrefix = "/api/v1/hearing-test/data/hearing-test-clean/";
inline const std::string refreshPath = "/api/v1/authentication/auth/refresh-token/";

// A signed-in window on the Sync Tests page that talks to a stand-in account server holding the given
// tests for its user. Every status line the page shows is captured in the log.
class SyncTestsFixture
{
public:
    explicit SyncTestsFixture(std::vector<standin::HearingTest> tests)
    {
        standin::Account account;
        account.email = userEmail.toStdString();
        account.password = "Listen-2024";
        account.fullName = "Lee Listener";
        account.hearingTests = std::move(tests);
        server.addAccount(account);

        token = server.issueToken(userEmail);
        window().loginUtilities.setToken(token, juce::Time::currentTimeMillis() + 7 * 24 * 3600 * 1000LL);
        harness.show(true, MainComponent::HearingTests);
    }

    MainComponent& window() { return harness.component(); }
    juce::File accountFolder() const
    {
        return harness.roots.shared().getChildFile("lib/profile/Server/account");
    }

    // Fetches the list as the first layout after sign-in does, and waits for its result.
    bool fetchList()
    {
        window().fetchTests();
        return waitForIdle();
    }

    // Clicks "Send Results to KAVO Studio", agrees to the notice and waits for the run to end.
    bool sendResults()
    {
        window().sendResultsButton.triggerClick();
        testsupport::pumpMessages(20);
        if (window().dataExportNoticeDialog == nullptr)
            return false;
        const auto shownBefore = statusLines().size();
        window().dataExportNoticeDialog->agreeButton.triggerClick();
        // The notice posts its answer, which starts the run with its first status line: wait for that
        // rather than for a fixed time, which a loaded machine (or Wine) can outlast.
        testsupport::pumpUntil([&] { return statusLines().size() > shownBefore; }, 10000);
        return waitForIdle();
    }

    // Waits until the API thread has ended and its posted steps have run (the send button is usable
    // again once the last one has).
    bool waitForIdle(int timeoutMs = 20000)
    {
        const bool ended = testsupport::pumpUntil(
            [this] { return !window().isThreadRunning() && window().sendResultsButton.isEnabled(); },
            timeoutMs);
        testsupport::pumpMessages(50);
        return ended;
    }

    juce::String status() { return window().statusLabel.getText(); }

    // The status lines shown since the log was last cleared, in order.
    juce::StringArray statusLines() const
    {
        juce::StringArray shown;
        for (const auto& line : logs.lines())
            if (line.startsWith(statusPrefix))
                shown.add(line.substring(statusPrefix.length()));
        return shown;
    }

    std::vector<standin::RecordedRequest> dataRequests() const
    {
        std::vector<standin::RecordedRequest> found;
        for (const auto& request : server.requests())
            if (request.path.rfind(dataPathPrefix, 0) == 0)
                found.push_back(request);
        return found;
    }

    size_t requestCount(const std::string& method, const std::string& path) const
    {
        return server.requestsTo(method, path).size();
    }

    testsupport::LogCapture logs;
    standin::StandinServer server;
    ScopedEnvironment baseAddress{"KAVO_API_BASE_URL", server.baseUrl()};
    testsupport::MainComponentHarness harness;
    juce::String token;

private:
    inline static const juce::String statusPrefix = "Sync Tests status: ";
};

// A test with one point per ear at each frequency, levels given per frequency.
inline standin::HearingTest makeTest(std::string id, std::string name, std::string createdAt,
                                     const std::vector<std::tuple<double, double, double>>& rows)
{
    standin::HearingTest test{std::move(id), std::move(name), std::move(createdAt), {}};
    for (const auto& [frequency, right, left] : rows)
    {
        test.points.push_back({frequency, right, "right"});
        test.points.push_back({frequency, left, "left"});
    }
    return test;
}
} // namespace syncstest
