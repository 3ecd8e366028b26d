#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

// The hearing-test list of the account: what the tests-list answer yields, which server answers reject
// the sign-in, and which test ids may be used in a request.
namespace hearingtests
{
struct ListedTest
{
    juce::String id;   // the server's id as text (a number gives its decimal text)
    juce::String name; // also the base of the test's file name
    juce::String date; // the first 10 characters of "created_at"
};

// The tests of a list answer, in answer order. Only an array is a list: every element that is an object
// holding "id", "name" and "created_at" is a test, the others are skipped. Anything else (an error
// object, an HTML page, empty text) gives no list, so the one already shown stays.
std::optional<std::vector<ListedTest>> parseTestList(const juce::var& answer);

// The server's "detail" text when the answer is an object whose "detail" says that the token was
// rejected (case-sensitive phrases: "Invalid token", "expired", "not valid", "authentication",
// "signature", "unauthorized"); nothing otherwise.
std::optional<juce::String> tokenRejectionDetail(const juce::var& answer);

// A test id goes into a request address, an argument list and an exchange-file name, so it may hold
// only letters, digits, '-' and '_', begins with a letter or digit and is 1 to 64 characters long:
// numbers, UUIDs and slugs.
bool isAcceptableTestId(const juce::String& id);
} // namespace hearingtests
