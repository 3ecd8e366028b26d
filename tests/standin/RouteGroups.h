#pragma once

#include "RouteTable.h"

namespace standin
{
// Each group of endpoints lives in its own source file and registers its handlers here.
void registerAuthRoutes(RouteTable& routes, RouteContext& context);         // sign-in, token refresh
void registerProfileRoutes(RouteTable& routes, RouteContext& context);      // profile, preferences
void registerTwoFactorRoutes(RouteTable& routes, RouteContext& context);    // code request, verification
void registerHearingTestRoutes(RouteTable& routes, RouteContext& context);  // tests list, test data
void registerRegistrationRoutes(RouteTable& routes, RouteContext& context); // sign-up
// e-mail communication, two-factor removal
void registerAccountSettingsRoutes(RouteTable& routes, RouteContext& context);
void registerAiRoutes(RouteTable& routes, RouteContext& context); // AI chat, AI usage

// Every group the server answers, in registration order.
void registerAllRouteGroups(RouteTable& routes, RouteContext& context);
} // namespace standin
