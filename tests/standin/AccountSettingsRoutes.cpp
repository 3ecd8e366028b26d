/*
 * Registers three account-settings endpoints. Two POST routes turn the signed-in account's e-mail
 * communication flag on or off, and a DELETE route clears its two-factor contact type. Each
 * handler first checks for an account-kind token and returns the refusal as its answer when that
 * check fails. Changes go through AccountStore::updateAccount, so they are applied under the
 * store's lock.
 */
#include "RouteGroups.h"

namespace standin
{
namespace
{
const std::string subscribePath = "/api/v1/feedback/subscribe/";
const std::string unsubscribePath = "/api/v1/feedback/unsubscribe/";
const std::string removeAuthenticatorPath =
    "/api/v1/authentication/two-factor-authentication/remove-authenticator/";

// Checks run in a fixed order: token, then JSON body, then the email field. Each failure returns
// before anything is changed. The address is compared without case, as the store's keys are.
Answer updateSubscription(RouteContext& context, const RecordedRequest& request, bool subscribe)
{
    const auto caller = authenticate(request, context.store, TokenKind::account);
    if (caller.refusal)
        return *caller.refusal;
    const auto parsed = readJsonObjectBody(request);
    if (parsed.refusal)
        return *parsed.refusal;
    const auto& body = parsed.object;
    const auto email = textMember(body, "email");
    if (email.isEmpty())
        return jsonAnswer(400, makeObject({{"email", juce::Array<juce::var>{"This field is required."}}}));
    // Only the signed-in account's own address can be switched.
    if (!email.equalsIgnoreCase(fromUtf8(caller.email)))
        return detailAnswer(400, "This address does not belong to the signed-in account.");

    context.store.updateAccount(caller.email,
                                [subscribe](Account& account) { account.emailCommunication = subscribe; });
    return jsonAnswer(
        200, makeObject({{"success", true}, {"message", subscribe ? "Subscribed." : "Unsubscribed."}}));
}

Answer removeAuthenticator(RouteContext& context, const RecordedRequest& request)
{
    const auto caller = authenticate(request, context.store, TokenKind::account);
    if (caller.refusal)
        return *caller.refusal;
    // wasOn is read and cleared in the same locked callback, so the answer matches what was there.
    // An account the store cannot find leaves wasOn false and also gets the 400.
    bool wasOn = false;
    context.store.updateAccount(caller.email,
                                [&wasOn](Account& account)
                                {
                                    wasOn = !account.twoFactorContactType.empty();
                                    account.twoFactorContactType.clear();
                                });
    if (!wasOn)
        return detailAnswer(400, "Two-factor authentication is not enabled.");
    return emptyAnswer(204);
}
} // namespace

// The handlers capture context by reference, so it must outlive the route table. The second
// handler argument is ignored.
void registerAccountSettingsRoutes(RouteTable& routes, RouteContext& context)
{
    routes.add("POST", subscribePath,
               [&context](const RecordedRequest& request, const std::string&)
               { return updateSubscription(context, request, true); });
    routes.add("POST", unsubscribePath,
               [&context](const RecordedRequest& request, const std::string&)
               { return updateSubscription(context, request, false); });
    routes.add("DELETE", removeAuthenticatorPath,
               [&context](const RecordedRequest& request, const std::string&)
               { return removeAuthenticator(context, request); });
}
} // namespace standin
