/*
 * Fills one route table with every endpoint group, all sharing one context; within each kind of
 * route, the table matches in this registration order.
 */
#include "RouteGroups.h"

namespace standin
{
void registerAllRouteGroups(RouteTable& routes, RouteContext& context)
{
    registerAuthRoutes(routes, context);
    registerProfileRoutes(routes, context);
    registerTwoFactorRoutes(routes, context);
    registerHearingTestRoutes(routes, context);
    registerRegistrationRoutes(routes, context);
    registerAccountSettingsRoutes(routes, context);
    registerAiRoutes(routes, context);
}
} // namespace standin
