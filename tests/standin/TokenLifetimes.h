#pragma once

#include <chrono>

namespace standin
{
// Lifetimes of the tokens the server issues; the app assumes the same for sign-in and refresh.
constexpr std::chrono::seconds signInTokenLifetime{7 * 24 * 3600};
constexpr std::chrono::seconds refreshedTokenLifetime{30 * 24 * 3600};
constexpr std::chrono::seconds registeredTokenLifetime{30 * 24 * 3600};
constexpr std::chrono::seconds twoFactorPendingLifetime{10 * 60};
} // namespace standin
