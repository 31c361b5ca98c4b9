/*
 * Checks loading a shared library at run time, with libc as the one that exists and a made-up name
 * as the one that does not. The failure tests share a helper that turns the exception into its
 * text, so they can compare wording.
 */
#include "platform/library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using platform::Library;
using platform::LibraryMissing;

std::string failureOf(Library &library, const char *function)
{
    try {
        library.address(function);
    } catch (const LibraryMissing &error) {
        return error.what();
    }
    // Matches none of the expected beginnings, so a lookup that succeeds where it must not fails
    // the caller's checks.
    return "no failure";
}

TEST(Library, FindsTheFunctionsOfALibraryLoadedAtTheFirstAsked)
{
    Library c("libc.so.6", "Tests");
    using Length = std::size_t (*)(const char *);
    const Length length = c.function<Length>("strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("toolbar"), 7u);
    EXPECT_EQ(c.function<Length>("strlen"), length);
}

TEST(Library, ALibraryThatCannotBeLoadedSaysWhatNeedsIt)
{
    Library missing("libtovrik-nowhere.so.0", "Test pictures");
    const std::string message = failureOf(missing, "tovrik_decode");
    // Searching backwards from position 0 can match only at the start, so this pins the beginning.
    EXPECT_EQ(
        message.rfind("Test pictures need libtovrik-nowhere.so.0, which cannot be loaded (", 0), 0u)
        << message;
    EXPECT_NE(message.find("libtovrik-nowhere.so.0"), std::string::npos) << message;
    EXPECT_EQ(message.back(), ')') << message;
}

TEST(Library, AFunctionTheLibraryLacksIsAFailureToo)
{
    Library c("libc.so.6", "Tests");
    const std::string message = failureOf(c, "tovrik_no_such_function");
    EXPECT_EQ(message.rfind("Tests need libc.so.6, which cannot be loaded (", 0), 0u) << message;
    EXPECT_NE(message.find("tovrik_no_such_function"), std::string::npos) << message;
}

} // namespace
