#include "support/FileSizeLimit.h"

namespace testsupport
{
// Windows has no per-process file-size limit: never active.
FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;
} // namespace testsupport
