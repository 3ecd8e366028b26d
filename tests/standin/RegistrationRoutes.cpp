/*
 * Answers the sign-up POST. It reads a JSON object body and collects every field error into one
 * 400 answer keyed by field. It then refuses an email that is already in the store. Otherwise it
 * adds the account, announces it and answers 201 with a fresh account token and the user's email
 * and full name. The one public function registers this handler in a route table. The handler
 * captures the context by reference, so the context must outlive every dispatch through that
 * table.
 */
#include "RouteGroups.h"
#include "TokenLifetimes.h"

namespace standin
{
namespace
{
const std::string registerPath = "/api/v1/authentication/auth/register/";

juce::var messages(const juce::String& message)
{
    return juce::Array<juce::var>{juce::var(message)};
}

// The same shape as the address check of the sign-up form: text before an "@", a dot inside the rest.
bool looksLikeAddress(const juce::String& email)
{
    // indexOfChar gives -1 when there is no "@", so substring(0) makes the whole text the domain;
    // the at > 0 test then rejects it, as it also rejects an "@" in first place.
    const auto at = email.indexOfChar('@');
    const auto domain = email.substring(at + 1);
    const auto dot = domain.indexOfChar('.');
    return at > 0 && dot >= 1 && dot < domain.length() - 1;
}

Answer registerAccount(RouteContext& context, const RecordedRequest& request)
{
    const auto parsed = readJsonObjectBody(request);
    if (parsed.refusal)
        return *parsed.refusal;
    const auto& body = parsed.object;

    const auto fullName = textMember(body, "full_name");
    const auto email = textMember(body, "email");
    const auto password = textMember(body, "password");
    const auto confirmation = textMember(body, "confirm_password");

    // Field errors as lists of messages, keyed by the field they concern.
    auto* errors = new juce::DynamicObject();
    // Wrapping the object in a var at once makes the var its reference-counted owner, so the raw
    // pointer stays usable while errors are added and the object is freed on every return.
    const juce::var errorAnswer(errors);
    // The "required" checks run first; the checks below only run on non-empty values, so they
    // never replace a "required" message for the same key.
    for (const auto& [key, value] : {std::pair<const char*, juce::String>{"full_name", fullName},
                                     {"email", email},
                                     {"password", password},
                                     {"confirm_password", confirmation}})
        if (value.isEmpty())
            errors->setProperty(key, messages("This field is required."));
    if (email.isNotEmpty() && !looksLikeAddress(email))
        errors->setProperty("email", messages("Enter a valid email address."));
    // The mismatch needs both passwords present, so a missing confirmation is reported only as
    // required.
    if (password.isNotEmpty() && confirmation.isNotEmpty() && password != confirmation)
        errors->setProperty("confirm_password", messages("Passwords do not match."));
    if (!errors->getProperties().isEmpty())
        return jsonAnswer(400, errorAnswer);

    // The duplicate check runs only once the form is valid, so a taken address sent with other
    // field errors gets just the field errors.
    if (context.store.account(email.toStdString()).has_value())
        return jsonAnswer(400, makeObject({{"email", messages("user with this email already exists.")}}));

    Account account;
    account.email = email.toStdString();
    account.password = password.toStdString();
    account.fullName = fullName.toStdString();
    context.store.addAccount(account);
    context.announce("Account created: " + account.email);

    // The token is issued only after the account is stored, and as an account token, so the caller
    // can use it directly on routes that authenticate with TokenKind::account.
    const auto token = context.store.issueToken(account.email, TokenKind::account, registeredTokenLifetime);
    return jsonAnswer(201, makeObject({{"success", true},
                                       {"message", "Registration successful."},
                                       {"token", juce::String(token)},
                                       {"user", makeObject({{"email", email}, {"full_name", fullName}})}}));
}
} // namespace

void registerRegistrationRoutes(RouteTable& routes, RouteContext& context)
{
    routes.add("POST", registerPath,
               [&context](const RecordedRequest& request, const std::string&)
               { return registerAccount(context, request); });
}
} // namespace standin
