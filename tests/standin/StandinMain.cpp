// The stand-in account server as a program: listens on 127.0.0.1 on a free port with the demo
// accounts, prints its base address first, then one line per request and per two-factor code sent,
// and runs until SIGINT or SIGTERM (on Windows: until Ctrl+C, or until it is ended).
#include "DemoData.h"
#include "StandinServer.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace
{
// The command-line settings; an empty string means the option was not given.
struct Options
{
    std::string urlFile;
    std::string twoFactor; // "", "email", "sms", "legacy", "legacy-no-temp-token"
    std::string demoFullName;
    std::string tokenFile;
    // One --slow-answer or --late-answer entry.
    struct SlowAnswer
    {
        juce::String method, path;
        int delayMs = 0;
        int nth = 0;        // 0: every such request; n: the n-th alone
        bool usual = false; // the server's own answer instead of a 503
    };
    std::vector<SlowAnswer> slowAnswers;
};

void printUsage()
{
    std::cerr << "Usage: kavo_standin_server [--url-file PATH] [--two-factor "
                 "email|sms|legacy|legacy-no-temp-token] [--demo-full-name NAME] [--token-file PATH]\n"
                 "  --url-file PATH        write the base address into PATH once the server listens\n"
                 "  --two-factor ...       the demo account asks for a code at sign-in, by the given road\n"
                 "  --demo-full-name NAME  the demo account's full name, as its profile answers it\n"
                 "  --token-file PATH      write a token the server issued for the demo account into PATH\n"
                 "  --slow-answer METHOD,PATH,MS[,N]\n"
                 "                         answer METHOD PATH only after MS milliseconds, with status 503;\n"
                 "                         with N, only the N-th such request (the others as usual)\n"
                 "  --late-answer METHOD,PATH,MS\n"
                 "                         answer METHOD PATH as usual, but only after MS milliseconds\n";
}

// Every option takes exactly one value. A flag with no value, an unknown flag, an unknown
// two-factor road or a malformed slow or late value fails the whole parse. A repeated option
// overwrites the earlier value, except slow and late answers, which accumulate.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Checked before the value is read, so argv is never indexed at argc or beyond.
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (argument == "--url-file")
            options.urlFile = value;
        else if (argument == "--two-factor" &&
                 (value == "email" || value == "sms" || value == "legacy" || value == "legacy-no-temp-token"))
            options.twoFactor = value;
        else if (argument == "--demo-full-name")
            options.demoFullName = value;
        else if (argument == "--token-file")
            options.tokenFile = value;
        else if (argument == "--slow-answer" || argument == "--late-answer")
        {
            const bool usual = argument == "--late-answer";
            juce::StringArray parts;
            parts.addTokens(juce::String(value), ",", {});
            const auto isCount = [](const juce::String& text)
            { return text.isNotEmpty() && text.containsOnly("0123456789"); };
            // Only --slow-answer accepts a fourth part, and --late-answer with four parts is
            // refused. Example: "GET,/api/x,1500,2" gives method GET, path /api/x, 1500 ms and the
            // second request only, answered with a 503.
            const bool withNth = !usual && parts.size() == 4;
            // The delay must be all digits, which rules out negative values, and N must be at
            // least 1; method and path are not checked here.
            if ((parts.size() != 3 && !withNth) || !isCount(parts[2]) ||
                (withNth && (!isCount(parts[3]) || parts[3].getIntValue() < 1)))
                return false;
            options.slowAnswers.push_back(
                {parts[0], parts[1], parts[2].getIntValue(), withNth ? parts[3].getIntValue() : 0, usual});
        }
        else
            return false;
    }
    return true;
}

// Written beside the target and moved over it, so a reader never sees half a line.
bool writeLineFile(const std::string& path, const juce::String& line)
{
    // A relative path resolves against the current working directory.
    const juce::File target(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path)));
    const auto temporary = target.getSiblingFile(target.getFileName() + ".part");
    // Both the write and the move must succeed; a failure of either makes this return false.
    return temporary.replaceWithText(line + "\n", false, false, "\n") && temporary.moveFileTo(target);
}

#ifdef _WIN32
// Set by the console's Ctrl+C (or Ctrl+Break, or its closing), on a thread of the system's.
HANDLE stopEvent = nullptr;
// The signal number to report, written on the console handler's thread before the event is set and
// read only after the wait returns.
int stopSignal = 0;

BOOL WINAPI stopOnConsoleEvent(DWORD event)
{
    // Ctrl+Break reports SIGBREAK; Ctrl+C, closing the console and every other event report
    // SIGINT.
    stopSignal = event == CTRL_BREAK_EVENT ? SIGBREAK : SIGINT;
    ::SetEvent(stopEvent);
    // Returning TRUE marks the event as handled, so the default handler, which ends the process,
    // is not run and main can stop the server and print its last line.
    return TRUE;
}

class StopSignals
{
public:
    StopSignals()
    {
        // A manual-reset event that starts unset, so once it is set it stays set for wait().
        stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ::SetConsoleCtrlHandler(stopOnConsoleEvent, TRUE);
    }
    ~StopSignals()
    {
        ::SetConsoleCtrlHandler(stopOnConsoleEvent, FALSE);
        ::CloseHandle(stopEvent);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int wait()
    {
        ::WaitForSingleObject(stopEvent, INFINITE);
        return stopSignal;
    }
};
#else
// Blocked before any thread starts, so only sigwait receives them.
class StopSignals
{
public:
    // Threads created later inherit this mask, so the server's threads never take SIGINT or
    // SIGTERM and the sigwait in wait() collects them.
    StopSignals()
    {
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    }

    int wait()
    {
        int stoppedBy = 0;
        // stoppedBy receives the number of the signal that ended the wait.
        sigwait(&signals, &stoppedBy);
        return stoppedBy;
    }

private:
    sigset_t signals;
};
#endif
} // namespace

int main(int argc, char** argv)
{
    Options options;
    // A bad command line prints the usage text and exits with status 2.
    if (!parseOptions(argc, argv, options))
    {
        printUsage();
        return 2;
    }

    // Made before the server, so that the server's threads start with the stop signals already
    // blocked.
    StopSignals stopSignals;

    std::mutex outputLock;
    // Lines come both from server threads and from main; the lock keeps each line whole, and endl
    // flushes so a process reading the output sees every line at once.
    const auto printLine = [&outputLock](const std::string& line)
    {
        const std::lock_guard<std::mutex> guard(outputLock);
        std::cout << line << std::endl;
    };

    // The server lives in the inner block, so it is stopped and destroyed before the final line is
    // printed.
    int stoppedBy = 0;
    {
        standin::StandinServer server;
        // Example: "--two-factor sms" gives the contact-type road with "sms", "legacy" gives
        // legacyWithTempToken with "email", and no option gives the contact-type road with an
        // empty contact type.
        const auto road = options.twoFactor == "legacy" ? standin::TwoFactorRoad::legacyWithTempToken
                          : options.twoFactor == "legacy-no-temp-token"
                              ? standin::TwoFactorRoad::legacyWithoutTempToken
                              : standin::TwoFactorRoad::contactType;
        const auto contactType = options.twoFactor.empty()    ? std::string()
                                 : options.twoFactor == "sms" ? std::string("sms")
                                                              : std::string("email");
        for (auto account : standin::demoAccounts(contactType, road))
        {
            // The name override applies only to the account whose email is demoEmail.
            if (!options.demoFullName.empty() && account.email == standin::demoEmail)
                account.fullName = options.demoFullName;
            server.addAccount(account);
        }
        server.setActivityListener(printLine);
        // For tests of what the app does while a request is under way.
        for (const auto& slow : options.slowAnswers)
        {
            // For the N-th request alone, the first N-1 matching requests are scripted to the
            // usual answer, then one entry carries the delay. After those, the queue is empty and
            // the built-in routes answer. Example: N = 3 gives two usual answers, a delayed 503,
            // then usual answers.
            if (slow.nth > 1)
                server.script(slow.method, slow.path, standin::ScriptedAnswer::asBuiltIn(), slow.nth - 1);
            const auto answer =
                slow.usual ? standin::ScriptedAnswer::asBuiltIn()
                           : standin::ScriptedAnswer::json(503, R"({"detail": "stand-in: slow answer"})");
            // Without N, a count of -1 applies the answer to every matching request.
            server.script(slow.method, slow.path, answer.delayedBy(slow.delayMs), slow.nth > 0 ? 1 : -1);
        }

        // The base address is printed first, so a launching process can read it from the first
        // line.
        printLine(server.baseUrl().toStdString());
        printLine("KAVO stand-in account server: a local stand-in with made-up data, not the real account "
                  "service.");
        printLine(std::string("Demo account: ") + standin::demoEmail + " / " + standin::demoPassword +
                  (contactType.empty() ? "" : " (asks for a code at sign-in)"));
        printLine(std::string("Demo account with two-factor sign-in: ") + standin::demoTwoFactorEmail +
                  " / " + standin::demoPassword + " (the code appears below when it is sent)");

        // The token file is written before the URL file, so once the URL file exists the token
        // file does too.
        if (!options.tokenFile.empty() &&
            !writeLineFile(options.tokenFile, server.issueToken(juce::String(standin::demoEmail))))
        {
            std::cerr << "Cannot write " << options.tokenFile << "\n";
            // Returning from inside the block destroys the server, which stops it.
            return 1;
        }
        if (!options.urlFile.empty() && !writeLineFile(options.urlFile, server.baseUrl()))
        {
            std::cerr << "Cannot write " << options.urlFile << "\n";
            return 1;
        }
        // Blocks the main thread until a stop signal or console event arrives.
        stoppedBy = stopSignals.wait();
    }
    printLine("Stand-in account server stopped (signal " + std::to_string(stoppedBy) + ")");
    return 0;
}
