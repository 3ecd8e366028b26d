/*
 * Serves the two sign-in steps of an account with two-factor authentication: sending a code and
 * checking it. sendCode answers only while the store holds an open two-factor sign-in for the
 * address. It has the store record a new code and announces that code on the activity line; on the
 * legacyWithoutTempToken road it also issues the short-lived pending token. verify accepts only a
 * pending token as bearer and checks the body's address and six-digit code against the store. It
 * then swaps that token for an account token. registerTwoFactorRoutes binds both handlers to POST
 * on their paths.
 */
#include "RouteGroups.h"
#include "TokenLifetimes.h"

#include <cctype>

namespace standin
{
namespace
{
const std::string sendCodePath = "/api/v1/authentication/two-factor-authentication/login-send-code/";
const std::string verifyPath = "/api/v1/authentication/two-factor-authentication/verify-code/";

// True only for exactly six characters that are all decimal digits, so "12345" and "12345a" both
// fail; the cast to unsigned char keeps isdigit defined for bytes above 127.
bool isSixDigits(const std::string& code)
{
    if (code.size() != 6)
        return false;
    for (const char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Takes both texts by value so it can lowercase the copies in place; the addresses then compare
// equal when they differ only in letter case.
bool sameAddress(std::string a, std::string b)
{
    for (auto* text : {&a, &b})
        for (auto& c : *text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a == b;
}

Answer sendCode(RouteContext& context, const RecordedRequest& request)
{
    const auto parsed = readJsonObjectBody(request);
    if (parsed.refusal)
        return *parsed.refusal;
    const auto& body = parsed.object;
    const auto email = textMember(body, "email").toStdString();
    if (email.empty())
        return detailAnswer(400, "Email is required.");

    // Codes go out only for a sign-in whose password was right a moment ago.
    const auto account = context.store.account(email);
    // Needs a known account, a contact type and an open sign-in in the store. A missing one of the
    // three gives the same 400 with the same detail.
    if (!account.has_value() || account->twoFactorContactType.empty() ||
        !context.store.hasOpenTwoFactorSignIn(email))
        return detailAnswer(400, "No sign-in is waiting for a verification code.");

    const auto code = context.store.sendTwoFactorCode(email);
    // Any contact type other than sms, in any letter case, is treated as e-mail in both the
    // announcement and the answer message.
    const bool bySms = juce::String(account->twoFactorContactType).equalsIgnoreCase("sms");
    context.announce("Two-factor code for " + account->email + " (" +
                     (bySms ? "SMS to " + account->phone : std::string("e-mail")) + "): " + code);

    const juce::String message =
        bySms ? "Verification code sent by SMS." : "Verification code sent by e-mail.";
    // Only the legacyWithoutTempToken road issues the pending token here, because its sign-in
    // answer carried none; the other roads hand one out at sign-in.
    if (account->twoFactorRoad != TwoFactorRoad::legacyWithoutTempToken)
        return jsonAnswer(200, makeObject({{"message", message}}));
    const auto pending =
        context.store.issueToken(account->email, TokenKind::twoFactorPending, twoFactorPendingLifetime);
    return jsonAnswer(200, makeObject({{"message", message}, {"temp_token", juce::String(pending)}}));
}

Answer invalidCodeFormat()
{
    // The format refusal copies the shape of a field validation error: detail is a list with one
    // entry whose loc names the body and the verification_code field.
    juce::Array<juce::var> location{juce::var("body"), juce::var("verification_code")};
    return jsonAnswer(
        400, makeObject({{"detail", juce::Array<juce::var>{makeObject({{"loc", location},
                                                                       {"msg", "Enter the six-digit code."},
                                                                       {"type", "value_error"}})}}}));
}

Answer verify(RouteContext& context, const RecordedRequest& request)
{
    if (auto refusal = refuseUnlessJsonBody(request))
        return *refusal;
    // The token kind is checked before the body's fields are read, so an account token or no token
    // at all is refused here whatever the body says.
    const auto caller = authenticate(request, context.store, TokenKind::twoFactorPending);
    if (caller.refusal)
        return *caller.refusal;
    const auto body = jsonObjectBody(request);
    if (!body.isObject())
        return detailAnswer(400, "JSON parse error.");
    // The address in the body must belong to the token's account in any letter case; a mismatch is
    // answered as a bad token (401) rather than a bad body.
    if (!sameAddress(textMember(body, "email").toStdString(), caller.email))
        return detailAnswer(401, "Invalid token.");

    const auto code = textMember(body, "verification_code").toStdString();
    if (!isSixDigits(code))
        return invalidCodeFormat();

    // The store decides the outcome, and each failure has its own 400 detail; only accepted falls
    // through to issuing the account token.
    switch (context.store.checkTwoFactorCode(caller.email, code))
    {
        case CodeCheck::wrong:
            return detailAnswer(400, "Invalid verification code.");
        case CodeCheck::expired:
            return detailAnswer(400, "Verification code has expired.");
        case CodeCheck::noneSent:
            return detailAnswer(400, "No verification code was sent.");
        case CodeCheck::accepted:
            break;
    }

    // The pending token is revoked before the account token is issued, so the same pending token
    // cannot complete a second verification.
    context.store.revokeToken(bearerToken(request));
    const auto token = context.store.issueToken(caller.email, TokenKind::account, signInTokenLifetime);
    const auto account = context.store.account(caller.email);
    // On the accessTokenStructure form the token sits inside a single-quoted, dictionary-like text
    // within the JSON string, which the client must unwrap: token abc gives {'access_token':
    // 'abc', 'token_type': 'bearer'}.
    if (account.has_value() && account->verifiedTokenForm == VerifiedTokenForm::accessTokenStructure)
        return jsonAnswer(200, makeObject({{"token", juce::String("{'access_token': '" + token +
                                                                  "', 'token_type': 'bearer'}")}}));
    return jsonAnswer(200, makeObject({{"token", juce::String(token)}}));
}
} // namespace

void registerTwoFactorRoutes(RouteTable& routes, RouteContext& context)
{
    // The lambdas capture context by reference, so the context must outlive the route table; both
    // handlers ignore the second argument.
    routes.add("POST", sendCodePath,
               [&context](const RecordedRequest& request, const std::string&)
               { return sendCode(context, request); });
    routes.add("POST", verifyPath,
               [&context](const RecordedRequest& request, const std::string&)
               { return verify(context, request); });
}
} // namespace standin
