#pragma once

#include "standin/StandinTypes.h"

#include <string>
#include <vector>

namespace testsupport
{
// Answers a server might send that once crashed, froze or flooded the program: each request kind must
// take every one of them as a failed or plain answer, and the program must go on.
struct HostileAnswer
{
    const char* what;
    standin::ScriptedAnswer answer;
};

inline std::vector<HostileAnswer> hostileAnswers()
{
    const auto json = [](std::string body) { return standin::ScriptedAnswer::json(200, std::move(body)); };
    std::string nestedObjects;
    for (int i = 0; i < 10000; ++i)
        nestedObjects += "{\"a\":";
    nestedObjects += "1" + std::string(10000, '}');
    return {
        {"25 KB token", json("{\"token\":\"" + std::string(25000, 'T') + "\"}")},
        {"30 KB string field",
         json("{\"detail\":\"" + std::string(30000, 'D') + "\",\"full_name\":\"" + std::string(30000, 'N') +
              "\",\"response\":\"" + std::string(30000, 'R') + "\"}")},
        {"100,000 [", json(std::string(100000, '['))},
        {"50 MB body", json(std::string(50 << 20, 'x'))},
        {"invalid UTF-8", json("{\"detail\":\"\xff\xfe\xc3(\xe2\x82\",\"token\":\"\xc0\xaf\"}")},
        {"10,000 nested objects", json(nestedObjects)},
        {"empty body", standin::ScriptedAnswer::empty(200)},
    };
}
} // namespace testsupport
