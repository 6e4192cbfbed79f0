// Amano terminals through the maker's communication control. Every
// operation completes by a status text; each wait for it has a time limit.

#include "client/attendance/TerminalFiles.h"
#include "client/attendance/kinds/ConvertSupport.h"
#include "client/attendance/kinds/Kinds.h"
#include "framework/core/AppPaths.h"
#include "platform/terminals/TerminalError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

namespace prismara {

using namespace terminals;

namespace {

// Reported for the status "error", whichever of the waits in ReadAmano meets it.
const char* const NoDataText = "There is no data in the amano machine.";

QString Configuration()
{
    return QStringLiteral("Line =\r\nid =\r\ncard =\r\npassword=\r\n");
}

enum class Wait { Ok, Error, TimedOut };

// Polls the status text until "ok" (any letter case) or, when accepted, the
// exact text "error".
Wait WaitStatus(IAmanoControl& control, int limitMs, bool errorEnds = true)
{
    // The limit covers the whole wait, not one poll. The status is read before the limit is
    // checked, so even a limit of 0 gets one look at it.
    QDeadlineTimer deadline(limitMs);
    for (;;) {
        const QString status = control.Status();
        if (status.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
            return Wait::Ok;
        // Unlike "ok", this text must match in letter case. With errorEnds false it is ignored,
        // and only "ok" or the time limit ends the loop.
        if (errorEnds && status == QLatin1String("error"))
            return Wait::Error;
        if (deadline.hasExpired())
            return Wait::TimedOut;
        QThread::msleep(20);
    }
}

// Each line of a terminal file through the control's decoder.
bool DecodeFile(ReadContext& ctx, IAmanoControl& control, const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    // The source is opened first, so a missing source leaves an existing target untouched instead
    // of truncating it.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return ctx.Fail(QStringLiteral("The file \"%1\" does not exist").arg(source));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ctx.Fail(QStringLiteral("Cannot write \"%1\"").arg(target));
    QTextStream reader(&in);
    reader.setEncoding(QStringConverter::Utf8);
    while (!reader.atEnd())
        out.write(control.DecodeLine(reader.readLine()).toUtf8() + "\r\n");
    // Writes are buffered, so a full disk may only show when the buffer is flushed.
    return out.flush() || ctx.Fail(QStringLiteral("Cannot write \"%1\"").arg(target));
}

} // namespace

bool ReadAmano(ReadContext& ctx, QString& FileName)
{
    if (QFile::exists(FileName) && !QFile::remove(FileName))
        return ctx.Fail(QStringLiteral("Cannot delete the old file \"%1\"").arg(FileName));
    std::unique_ptr<IAmanoControl> control = ctx.vendors.amano ? ctx.vendors.amano() : nullptr;
    if (!control)
        return ctx.Fail(QStringLiteral("Amano terminals are %1").arg(NotAvailableText()));
    const TClock_Setting& s = ctx.settings;
    const QString problem = CheckClockSetting(s, ctx.kind);
    if (!problem.isEmpty())
        return ctx.Fail(problem);
    // Once the control is in use, every exit goes through here so that the terminal is
    // disconnected.
    const auto finish = [&](bool result) {
        control->Disconnect();
        return result;
    };
    const auto waitFailed = [&](Wait w) {
        if (w == Wait::Error)
            return ctx.Fail(QString::fromLatin1(NoDataText));
        return ctx.Fail(QStringLiteral("The Amano terminal at %1 did not answer within %2 s").arg(s.IPAddress).arg(ctx.statusWaitMs / 1000));
    };

    QString folder = AppFolder();
    // The last character goes without a check, so this relies on AppFolder ending with a
    // separator.
    folder.chop(1);
    control->SetNetPort(s.TCPPort);
    control->SetOverTime(0);
    control->SetLPath(folder);
    control->Connect(s.IPAddress, Configuration());
    // The read waits for a status at up to four points: connecting, fetching, before the delete
    // and after it. Each has the full limit, so with statusWaitMs at 10000 a slow terminal can
    // hold the caller for about 40 s.
    if (const Wait w = WaitStatus(*control, ctx.statusWaitMs); w != Wait::Ok)
        return finish(waitFailed(w));

    const QString tmp = NewTransFileName(TransStem() + QStringLiteral(".Tmp"));
    // Swaps the four characters of ".Tmp" for ".dat", so the raw download and its decoded copy
    // share one stem.
    const QString dat = tmp.left(tmp.size() - 4) + QStringLiteral(".dat");
    const QString terminalLog = QStringLiteral("\\updata\\wdjl.wds");
    control->FetchFile(dat, terminalLog);
    if (const Wait w = WaitStatus(*control, ctx.statusWaitMs); w != Wait::Ok) {
        QFile::remove(tmp);
        return finish(waitFailed(w));
    }
    bool result = false;
    // FileName changes only when decoding succeeds; otherwise the caller keeps the proposed name
    // and the partial .Tmp file is removed.
    if (QFile::exists(dat) && DecodeFile(ctx, *control, dat, tmp)) {
        FileName = tmp;
        result = true;
    } else {
        QFile::remove(tmp);
    }
    // The terminal's log file goes after every download.
    const Wait w = WaitStatus(*control, ctx.statusWaitMs);
    if (w == Wait::Ok) {
        control->DeleteFile(terminalLog);
        // A delete that is not confirmed leaves a message but does not change the result, because
        // the punches are already on this computer.
        if (WaitStatus(*control, ctx.statusWaitMs, false) != Wait::Ok)
            ctx.error = QStringLiteral("The Amano terminal did not confirm deleting its log");
    } else {
        // Called for its message only; the result stays that of the decoding.
        waitFailed(w);
    }
    return finish(result);
}

bool ConvertAmano(ReadContext& ctx, QString& FileName, const QString& SourceFile)
{
    QString source = SourceFile;
    // A .dat file is still in the terminal's own form and has to be decoded first. A file with
    // another extension, such as the .Tmp that ReadAmano leaves, is converted as it is.
    if (source.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive)) {
        // The control serves only as a decoder here, so no connection is made and no terminal has
        // to be reachable.
        std::unique_ptr<IAmanoControl> control = ctx.vendors.amano ? ctx.vendors.amano() : nullptr;
        if (!control)
            return ctx.Fail(QStringLiteral("Amano terminals are %1").arg(NotAvailableText()));
        const qsizetype at = source.indexOf(QStringLiteral(".dat"), 0, Qt::CaseInsensitive);
        const QString decoded = source.left(at) + QStringLiteral(".Tmp") + source.mid(at + 4);
        const bool ok = DecodeFile(ctx, *control, source, decoded);
        control->Disconnect();
        if (!ok)
            return false;
        source = decoded;
    }
    return ConvertLines(ctx, FileName, source, [&](const QString& raw, TEmp_Trans_Rec& rec, QVector<TEmp_Trans_Rec>& out) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            return;
        // value() gives an empty text for a missing field. A line without a second field therefore
        // fails in ToInt and ends the conversion, while a missing seventh field only leaves Text
        // empty.
        const QStringList f = line.split(QLatin1Char(','));
        const QString when = f.value(1);
        rec.SetBadge(f.value(0));
        // Positions are fixed and the separators are not checked: "2024-03-05 08:30" gives the
        // date 20240305 and 8 * 60 + 30 = 510 minutes.
        rec.TransDate = RealDate(ToInt(Chars(when, 1, 4)), ToInt(Chars(when, 6, 2)), ToInt(Chars(when, 9, 2)));
        rec.Minutes = ToInt(Chars(when, 12, 2)) * 60 + ToInt(Chars(when, 15, 2));
        rec.Text = f.value(6);
        rec.State = 2;
        out.append(rec);
    });
}

} // namespace prismara
