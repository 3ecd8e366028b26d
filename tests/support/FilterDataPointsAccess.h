#pragma once

#include "hearing/FilterResponseUtilities.h"

namespace testsupport
{
// Empties the process-wide data-point list, so each test starts from a known state.
struct FilterDataPointsAccess
{
    static void clear() { FilterResponseUtilities::clearFilterDataPoints(); }
};
} // namespace testsupport
