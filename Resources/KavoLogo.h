#pragma once

// The compiled-in logo image (PNG bytes).
namespace KavoLogo
{
extern const unsigned char pngData[];
extern const int pngSize;
} // namespace KavoLogo
