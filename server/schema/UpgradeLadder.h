#pragma once
// The steps of the upgrade ladder and the run over an open connection.
#include <QString>
#include <QStringList>
#include <functional>

namespace prismara {

class Tx11AdoConnection;

struct UpgradeStep {
    QStringList from;  // the versions it applies to
    QString to;        // the version it leaves
    std::function<void(Tx11AdoConnection&)> apply;  // empty: a version bump only
};

const QList<UpgradeStep>& UpgradeSteps();

// Applies, in order, every step whose versions hold the version reached so
// far, and returns the last version reached. `progress` is called before each
// applied step with its index and the step count. A failing step throws
// UpgradeError (reached version and the message).
QString ClimbLadder(Tx11AdoConnection& conn, const QString& storedVersion,
                    const std::function<void(int, int)>& progress = {});

} // namespace prismara
