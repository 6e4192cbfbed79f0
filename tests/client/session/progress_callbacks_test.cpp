/*
 * Checks how progress messages sent as JSON values become a position and a maximum. One callback
 * adds plain numbers to a bar; the other also reads step texts, where a reset starts a new count
 * and updates add to it, and reports to a bar or to a function.
 */
#include "client/session/proxies/ProgressCallbacks.h"

#include <QJsonValue>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace prismara {
namespace {

TEST(ProgressCallbacks, CountsMoveTheBar)
{
    QProgressBar bar;
    bar.setMaximum(100000);
    bar.setValue(50);
    // Construction sets the bar back to 0 but keeps its maximum; the counts then add up to 16384 +
    // 100 = 16484.
    TMyCallBack callback(&bar);
    EXPECT_EQ(bar.value(), 0);
    callback.execute(QJsonValue(16384));
    callback.execute(QJsonValue(100));
    callback.execute(QJsonValue(QStringLiteral("not a number")));
    EXPECT_EQ(bar.value(), 16484);
    EXPECT_EQ(bar.maximum(), 100000);
}

TEST(ProgressCallbacks, StepTextsKeepTheMaximumOfTheReset)
{
    struct Case {
        QList<QJsonValue> messages;
        int position;
        int maximum;
    };
    // The position may pass the maximum: after "Reset:3" the number 4 gives 4 of 3, and "Update:x"
    // adds nothing.
    const Case cases[] = {
        {{QJsonValue(QStringLiteral("Reset:6")), QJsonValue(QStringLiteral("Update:1"))}, 1, 6},
        {{QJsonValue(QStringLiteral("Reset:6")), QJsonValue(QStringLiteral("Update:1:1")),
          QJsonValue(QStringLiteral("Update:1:1")), QJsonValue(QStringLiteral("Update:1"))},
         3, 6},
        {{QJsonValue(QStringLiteral("Reset:3")), QJsonValue(4), QJsonValue(QStringLiteral("Update:x"))}, 4, 3},
        {{QJsonValue(QStringLiteral("Update:2")), QJsonValue(QStringLiteral("Reset:0"))}, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 exposes a callback that never reports.
        int position = -1, maximum = -1;
        TMyCallBack__ callback([&](int p, int m) {
            position = p;
            maximum = m;
        });
        for (const QJsonValue& m : c.messages)
            callback.execute(m);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(maximum, c.maximum);
    }
}

TEST(ProgressCallbacks, AResetWithoutACountIsAnError)
{
    QProgressBar bar;
    TMyCallBack__ callback(&bar);
    // The callback must stay usable after the throw.
    EXPECT_THROW(callback.execute(QJsonValue(QStringLiteral("Reset:many"))), std::invalid_argument);
    callback.execute(QJsonValue(QStringLiteral("Reset:6")));
    callback.execute(QJsonValue(QStringLiteral("Update:1")));
    EXPECT_EQ(bar.maximum(), 6);
    EXPECT_EQ(bar.value(), 1);
}

} // namespace
} // namespace prismara
