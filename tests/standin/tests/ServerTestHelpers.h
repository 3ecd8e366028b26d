/*
 * Provides what the server tests share. ServerFixture starts a fresh StandinServer for each test
 * and points an httplib client at its port, with helpers for GETs with a bearer token and for JSON
 * POSTs. parsed, hasKey and jsonText convert between JSON text and juce::var for building request
 * bodies and checking answers.
 */
#pragma once

#include "standin/StandinServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <juce_core/juce_core.h>
#include <string>

// Shared by the stand-in server's tests: a server with an httplib client, and JSON helpers.
namespace standintest
{
inline juce::var parsed(const std::string& body)
{
    // The explicit length keeps bodies with zero bytes whole. An empty or unparsable body yields a
    // var that is not an object, for which hasKey reports false.
    return juce::JSON::parse(juce::String::fromUTF8(body.data(), static_cast<int>(body.size())));
}

inline bool hasKey(const juce::var& object, const char* key)
{
    return object.getDynamicObject() != nullptr && object.getDynamicObject()->hasProperty(key);
}

// Used by raw client.Post calls that pass their own content type, as in the sign-in test.
inline const httplib::Headers jsonHeaders{{"Accept", "application/json"}};

inline standin::Account plainAccount()
{
    standin::Account account;
    account.email = "ada@example.org";
    // The password holds quotes, a backslash and hex-escaped bytes, so the tests that use it show
    // it survives JSON escaping in the request and the comparison on the server.
    account.password = "right \"pass\" \\ w\xC3\xB6rd";
    account.fullName = "Ada Example";
    account.emailCommunication = true;
    return account;
}

struct ServerFixture : ::testing::Test
{
    standin::StandinServer server;
    // Relies on member order: server is declared first and is therefore built first, so
    // server.port() already holds the listening port here.
    httplib::Client client{"127.0.0.1", server.port()};

    httplib::Result getWithToken(const std::string& path, const juce::String& token)
    {
        return client.Get(path, {{"Authorization", "Bearer " + token.toStdString()}});
    }

    // A JSON POST as the app sends it; with a token, also its bearer header.
    httplib::Result postJson(const std::string& path, const std::string& body, const juce::String& token = {})
    {
        httplib::Headers headers{{"Accept", "application/json"}};
        if (token.isNotEmpty())
            headers.emplace("Authorization", "Bearer " + token.toStdString());
        return client.Post(path, headers, body, "application/json");
    }
};

inline std::string jsonText(std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto object = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        object->setProperty(key, value);
    // The var takes ownership of the new DynamicObject through its reference count; the true
    // argument writes the JSON on a single line.
    return juce::JSON::toString(juce::var(object), true).toStdString();
}
} // namespace standintest
