/*
 * Opens pages through a replaceable opener. Without one, only http and https addresses go to the
 * default browser.
 */
#include "platform/WebBrowser.h"

#include <mutex>

namespace platform
{
namespace
{
std::mutex openerLock;
std::function<bool(const juce::String&)>& installedOpener()
{
    static std::function<bool(const juce::String&)> opener;
    return opener;
}
} // namespace

bool openWebPage(const juce::String& address)
{
    std::function<bool(const juce::String&)> opener;
    {
        const std::lock_guard<std::mutex> lock(openerLock);
        // The opener is copied under the lock and called outside it. An opener that calls
        // setWebPageOpener therefore cannot deadlock, and a concurrent replacement cannot destroy
        // it mid-call.
        opener = installedOpener();
    }

    // An installed opener gets every address, unfiltered.
    if (opener)
        return opener(address);

    // Only web addresses are handed to the browser.
    if (!address.startsWithIgnoreCase("https://") && !address.startsWithIgnoreCase("http://"))
        return false;

    return juce::URL(address).launchInDefaultBrowser();
}

void setWebPageOpener(std::function<bool(const juce::String&)> opener)
{
    const std::lock_guard<std::mutex> lock(openerLock);
    installedOpener() = std::move(opener);
}
} // namespace platform
