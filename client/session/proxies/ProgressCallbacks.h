#pragma once
// Progress callbacks handed to long server methods. The server calls them
// with byte or row counts (TMyCallBack) or with step texts "Reset:<total>"
// and "Update:<n>" (TMyCallBack__); each call moves a progress bar, or a
// function that stands for one, and lets the window repaint once.
#include "platform/rpc/Value.h"

#include <QPointer>
#include <QProgressBar>
#include <functional>

namespace prismara {

// Where progress goes: a bar, or a function told the position and maximum.
class ProgressTarget {
public:
    explicit ProgressTarget(QProgressBar* bar);
    explicit ProgressTarget(std::function<void(int position, int maximum)> report);

    int position() const { return position_; }
    int maximum() const { return maximum_; }
    void setPosition(int position);
    void setMaximum(int maximum);

private:
    void show();
    QPointer<QProgressBar> bar_;
    std::function<void(int, int)> report_;
    int position_ = 0;
    int maximum_ = 100;
};

// Plain counts: each number is added to the position.
class TMyCallBack : public rpc::Callback {
public:
    explicit TMyCallBack(QProgressBar* bar) : target_(bar) { target_.setPosition(0); }
    explicit TMyCallBack(std::function<void(int, int)> report) : target_(std::move(report)) { target_.setPosition(0); }
    QJsonValue execute(const QJsonValue& value) override;
    const ProgressTarget& target() const { return target_; }

private:
    ProgressTarget target_;
};

// Step texts: "Reset:n" starts again with n steps; "Update:n" (also
// "Update:n:m") adds n steps without touching the maximum; anything else is
// read as a count.
class TMyCallBack__ : public rpc::Callback {
public:
    explicit TMyCallBack__(QProgressBar* bar) : target_(bar) { target_.setPosition(0); }
    explicit TMyCallBack__(std::function<void(int, int)> report) : target_(std::move(report)) { target_.setPosition(0); }
    // A "Reset" whose count is not a number raises std::invalid_argument.
    QJsonValue execute(const QJsonValue& value) override;
    const ProgressTarget& target() const { return target_; }

private:
    ProgressTarget target_;
};

} // namespace prismara
