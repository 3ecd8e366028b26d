#include "RouteGroups.h"

namespace standin
{
void registerAllRouteGroups(RouteTable& routes, RouteContext& context)
{
    registerAuthRoutes(routes, context);
    registerProfileRoutes(routes, context);
    registerTwoFactorRoutes(routes, context);
}
} // namespace standin
