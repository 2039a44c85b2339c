// Telling the type of a pad line that is passed over unread.
#include "reader/recorded_pad_type.hpp"

#include <gtest/gtest.h>

namespace {

// The cases show that a Type: parameter anywhere among the parameters is recorded when it names S0
// to S3 or T1 to T2, even with no space or a tab after the colon. T0, T3, S4, S10 and lower case
// are not recorded, and neither is SubType:. A second Type: can still match after an unrecorded
// first one.
TEST(RecordedPadType, FindsTheTypesThatAreRecorded)
{
    struct Case {
        const char* parameters;
        bool recorded;
    } const cases[] = {
        {" Type: S1 Center: 1,2\n", true},
        {" Layer:\"Signals\" Type:S3 Center:1,2\n", true},
        {" Type: T2\n", true},
        {" Type: T1", true},
        {"Type: S0 Center: 1,2\n", true},
        {" Center: 1,2 Type:\tS2\n", true},
        {" Type: T0 Center: 1,2\n", false},
        {" Type: T3\n", false},
        {" Type: S4\n", false},
        {" Type: S10\n", false},
        {" Type: s1\n", false},
        {" Center: 1,2\n", false},
        {" SubType: S1\n", false},
        {" Type: T0 Type: T1\n", true},
        {" Center: broken Type:", false},
    };
    for (const Case& c : cases) {
        // The trace names the parameter text of a failing case, because all cases share one
        // EXPECT.
        SCOPED_TRACE(c.parameters);
        EXPECT_EQ(HasRecordedPadType(c.parameters), c.recorded);
    }
}

} // namespace
