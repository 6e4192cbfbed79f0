#pragma once
// The upgrade run with its progress window: a small borderless window on top
// while the steps run, or log lines where no window may open (headless
// server, tests).
#include "framework/data/Tx11AdoConnection.h"

#include <QString>
#include <memory>

class QProgressBar;
class QWidget;

namespace prismara {

class TDBUpgrade {
public:
    explicit TDBUpgrade(const QString& connectionText);
    ~TDBUpgrade();

    // False when the database cannot be opened.
    bool OpenConnection();
    // Reads the version, climbs the ladder and writes the current version.
    // Throws UpgradeError.
    void Run();

private:
    void showWindow(const QString& fromVersion);
    void step(int index, int count, const QString& toVersion);
    void closeWindow();

    Tx11AdoConnection conn_;
    std::unique_ptr<QWidget> window_;
    QProgressBar* bar_ = nullptr;
};

} // namespace prismara
