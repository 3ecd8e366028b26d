/*
 * Answers the profile and preferences requests from the account behind the caller's token.
 * authenticateAccount looks that account up once, and both handlers only read it. The profile
 * sends phone only when one is stored, and preferences derive the two-factor flag from the contact
 * type.
 */
#include "RouteGroups.h"

namespace standin
{
namespace
{
Answer profile(RouteContext& context, const RecordedRequest& request)
{
    // This helper hands back the account itself, so no second store lookup is needed;
    // caller.account is only read after the refusal check.
    const auto caller = authenticateAccount(request, context.store);
    if (caller.refusal)
        return *caller.refusal;
    const auto& account = caller.account;

    auto answer = makeObject({{"full_name", fromUtf8(account->fullName)},
                              {"email", fromUtf8(account->email)},
                              {"isEmailNotificationsEnabled", account->emailCommunication},
                              {"two_factor_auth_contact_type", fromUtf8(account->twoFactorContactType)}});
    // phone is left out of the answer when it is empty.
    if (!account->phone.empty())
        answer.getDynamicObject()->setProperty("phone", fromUtf8(account->phone));
    return jsonAnswer(200, answer);
}

Answer preferences(RouteContext& context, const RecordedRequest& request)
{
    const auto caller = authenticateAccount(request, context.store);
    if (caller.refusal)
        return *caller.refusal;
    const auto& account = caller.account;
    // two_factor_auth is true for any non-empty contact type, email and sms alike.
    return jsonAnswer(200, makeObject({{"two_factor_auth", !account->twoFactorContactType.empty()},
                                       {"email_communication", account->emailCommunication}}));
}
} // namespace

void registerProfileRoutes(RouteTable& routes, RouteContext& context)
{
    routes.add("GET", "/api/v1/profile/",
               [&context](const RecordedRequest& request, const std::string&)
               { return profile(context, request); });
    routes.add("GET", "/api/v1/users/preferences/",
               [&context](const RecordedRequest& request, const std::string&)
               { return preferences(context, request); });
}
} // namespace standin
