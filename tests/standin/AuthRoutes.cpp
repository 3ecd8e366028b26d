/*
 * Answers the sign-in and token-refresh requests for accounts held in the context's store. Sign-in
 * reads a JSON body and checks email and password against the stored account. It then issues an
 * account token at once, or, when the account has a two-factor contact type, opens a two-factor
 * sign-in and answers in one of three shapes picked by the account's two-factor road. Refresh
 * needs a valid account token and hands back a new one. The registered lambdas hold a reference to
 * the context, so it must outlive the route table.
 */
#include "RouteGroups.h"
#include "TokenLifetimes.h"

namespace standin
{
namespace
{
// Shared by both 403 answers, so every two-factor road that refuses gives the same detail text.
const juce::String twoFactorRequired = "Two factor authentication required.";

Answer signIn(RouteContext& context, const RecordedRequest& request)
{
    // Any refusal the body reader produces goes back unchanged, before any member is looked at.
    const auto parsed = readJsonObjectBody(request);
    if (parsed.refusal)
        return *parsed.refusal;
    const auto& body = parsed.object;

    const auto email = textMember(body, "email").toStdString();
    const auto password = textMember(body, "password").toStdString();
    // An empty email or password gives 400 before the store is consulted.
    if (email.empty() || password.empty())
        return detailAnswer(400, "Email and password are required.");

    const auto account = context.store.account(email);
    // An unknown email and a wrong password get the same 401 text, so the answer does not show
    // which check failed.
    if (!account.has_value() || account->password != password)
        return detailAnswer(401, "Invalid email or password.");

    // An empty contact type means two-factor is off: the full account token is issued and the
    // contact type is sent back as an empty string.
    if (account->twoFactorContactType.empty())
    {
        const auto token = context.store.issueToken(account->email, TokenKind::account, signInTokenLifetime);
        return jsonAnswer(200,
                          makeObject({{"token", juce::String(token)}, {"two_factor_auth_contact_type", ""}}));
    }

    // The password was right, but the account only opens after the code: the token handed out
    // now is good for the code verification and nothing else.
    context.store.openTwoFactorSignIn(account->email);
    // Each road below starts from the two-factor sign-in opened just above.
    switch (account->twoFactorRoad)
    {
        case TwoFactorRoad::contactType:
        {
            const auto pending = context.store.issueToken(account->email, TokenKind::twoFactorPending,
                                                          twoFactorPendingLifetime);
            return jsonAnswer(200, makeObject({{"token", juce::String(pending)},
                                               {"two_factor_auth_contact_type",
                                                juce::String(account->twoFactorContactType)}}));
        }
        // This road answers 403 and carries the pending token under temp_token instead of token.
        case TwoFactorRoad::legacyWithTempToken:
        {
            const auto pending = context.store.issueToken(account->email, TokenKind::twoFactorPending,
                                                          twoFactorPendingLifetime);
            return jsonAnswer(
                403, makeObject({{"detail", twoFactorRequired}, {"temp_token", juce::String(pending)}}));
        }
        // Falls through to the plain 403 below, so the client gets no token at all, although the
        // two-factor sign-in was opened.
        case TwoFactorRoad::legacyWithoutTempToken:
            break;
    }
    return detailAnswer(403, twoFactorRequired);
}

Answer refresh(RouteContext& context, const RecordedRequest& request)
{
    const auto caller = authenticate(request, context.store, TokenKind::account);
    if (caller.refusal)
        return *caller.refusal;
    // A fresh account token with the refresh lifetime is issued for the email the presented token
    // belongs to.
    const auto token = context.store.issueToken(caller.email, TokenKind::account, refreshedTokenLifetime);
    return jsonAnswer(200, makeObject({{"token", juce::String(token)}}));
}
} // namespace

void registerAuthRoutes(RouteTable& routes, RouteContext& context)
{
    routes.add("POST", "/api/v1/authentication/auth/login/",
               [&context](const RecordedRequest& request, const std::string&)
               { return signIn(context, request); });
    routes.add("POST", "/api/v1/authentication/auth/refresh-token/",
               [&context](const RecordedRequest& request, const std::string&)
               { return refresh(context, request); });
}
} // namespace standin
