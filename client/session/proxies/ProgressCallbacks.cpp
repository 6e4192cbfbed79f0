/*
 * Turns values sent by the server into movements of a progress bar or calls of a report function.
 * Both callbacks convert the value to text, update their ProgressTarget, which redraws at once,
 * and then pump the event loop and answer null.
 */
#include "client/session/proxies/ProgressCallbacks.h"
#include "framework/core/TextHelpers.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <stdexcept>

namespace prismara {

namespace {

// The value's text form: numbers in decimal, texts as they are.
QString TextOf(const QJsonValue& value)
{
    // The cast drops any fraction, so 12.9 becomes "12".
    if (value.isDouble())
        return QString::number(static_cast<qint64>(value.toDouble()));
    return value.toString();
}

void PumpOnce()
{
    // Pumping also runs other pending events, so handlers in the window can run in the middle of a
    // server call.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

ProgressTarget::ProgressTarget(QProgressBar* bar)
    : bar_(bar)
{
    // Takes over the bar's own maximum; otherwise the first show would set it to the default 100.
    if (bar_)
        maximum_ = bar_->maximum();
}

ProgressTarget::ProgressTarget(std::function<void(int, int)> report)
    : report_(std::move(report))
{
}

void ProgressTarget::setPosition(int position)
{
    position_ = position;
    show();
}

void ProgressTarget::setMaximum(int maximum)
{
    maximum_ = maximum;
    show();
}

void ProgressTarget::show()
{
    // The QPointer turns null when the bar is destroyed, so late calls skip it.
    if (bar_) {
        if (bar_->maximum() != maximum_)
            bar_->setMaximum(maximum_);
        // Only the drawn value is clamped: position 120 of 100 draws 100, while position() stays
        // 120.
        bar_->setValue(qBound(bar_->minimum(), position_, bar_->maximum()));
    }
    if (report_)
        report_(position_, maximum_);
}

QJsonValue TMyCallBack::execute(const QJsonValue& value)
{
    target_.setPosition(target_.position() + StrToIntDef0(TextOf(value)));
    PumpOnce();
    return QJsonValue();
}

QJsonValue TMyCallBack__::execute(const QJsonValue& value)
{
    QString rest = TextOf(value);
    // ExtractToken eats into rest, so the full text is kept for the error message and for plain
    // counts.
    const QString whole = rest;
    const SeparatorSet colon{':'};
    const QString kind = ExtractToken(rest, colon);
    if (kind == u"Reset") {
        int total = 0;
        if (!TryStrToInt(ExtractToken(rest, colon), total))
            throw std::invalid_argument("'" + whole.toStdString() + "' is not a valid step count");
        target_.setMaximum(total);
        target_.setPosition(0);
    } else if (kind == u"Update") {
        target_.setPosition(target_.position() + StrToIntDef0(ExtractToken(rest, colon)));
    } else {
        target_.setPosition(target_.position() + StrToIntDef0(whole));
    }
    PumpOnce();
    return QJsonValue();
}

} // namespace prismara
