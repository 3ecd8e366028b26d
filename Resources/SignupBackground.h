#pragma once

// The compiled-in background picture of the sign-up dialog (PNG bytes, 1064 x 784 with alpha).
namespace SignupBackground
{
extern const unsigned char pngData[];
extern const int pngSize;
} // namespace SignupBackground
