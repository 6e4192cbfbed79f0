// The session caps the server takes from the open-file limit: the settings
// stand when the handles allow them, and are cut to what the handles hold.
#include "server/app/SessionLimits.h"

#include <gtest/gtest.h>

namespace prismara {
namespace {

struct LimitCase {
    const char* what;
    int fileHandles;
    SessionLimits wanted;
    int anonymous, perAddress, perUser;
};

TEST(SessionLimits, TheSettingsAreBoundByTheFileHandles)
{
    // 64 handles for the program and 4 for each of 64 worker threads first.
    const LimitCase cases[] = {
        {"the service unit's limit", 65536, {2000, 200, 64}, 2000, 200, 64},
        {"a desktop's soft limit", 1024, {2000, 200, 64}, 352, 200, 64},
        {"very few handles", 400, {2000, 200, 64}, 40, 40, 20},
        {"no per-user setting", 65536, {2000, 200, 0}, 2000, 200, 16304},
        {"fewer handles than the threads need", 100, {2000, 200, 64}, 8, 8, 4},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SessionLimits got = BoundByFileHandles(c.wanted, c.fileHandles, 64);
        EXPECT_EQ(got.maxAnonymous, c.anonymous);
        EXPECT_EQ(got.maxAnonymousPerAddress, c.perAddress);
        EXPECT_EQ(got.maxPerUser, c.perUser);
        EXPECT_EQ(got.fileHandles, c.fileHandles);
    }
}

} // namespace
} // namespace prismara
