#pragma once

#include <string>
#include <vector>

namespace standin
{
// Runs a program (looked up on PATH) with the arguments as given, no shell, stdin, stdout and stderr
// on /dev/null, and waits for it. Returns its exit code, or -1 when it could not start, ended by a
// signal or ran past the limit (then it is killed and reaped).
int runQuietly(const std::vector<std::string>& arguments, int timeoutMs = 30000);
} // namespace standin
