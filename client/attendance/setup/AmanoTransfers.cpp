/*
 * Runs the exchanges between a local folder and an Amano terminal through a control whose progress
 * is a polled status text. A transfer takes a fresh control from newControl, which also clears the
 * last error; connectTo then opens the link, and upload or fetch moves one file at a time. A
 * failing step stores its reason through fail and returns false, and the && chain or the ok flag
 * stops the work there. Once connecting has been tried, Disconnect follows on success and failure
 * alike.
 */
#include "client/attendance/setup/AmanoTransfers.h"

#include "client/attendance/ClockSettings.h"
#include "framework/core/AppPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

namespace prismara {

using terminals::IAmanoControl;

namespace {

// An empty file gives an empty string with `ok` true, so callers must test `ok`, not the text, to
// notice a file that could not be opened.
QString ReadText(const QString& name, bool* ok)
{
    QFile f(name);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(f.readAll()) : QString();
}

bool WriteText(const QString& name, const QString& text)
{
    // The whole file is on disk before anything sends it.
    const QString part = name + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write or failed flush drops the partial copy and leaves an earlier file of that name
    // untouched.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.remove();
        return false;
    }
    f.close();
    // QFile::rename does not replace an existing file, so the old one has to go first; when there
    // is none, the failed removal does not matter.
    QFile::remove(name);
    return QFile::rename(part, name);
}

} // namespace

TAmanoTransfer::TAmanoTransfer(AmanoFactory factory, QString folder, int statusWaitMs, int pauseMs)
    : m_factory(std::move(factory)), m_folder(std::move(folder)), m_statusWaitMs(statusWaitMs), m_pauseMs(pauseMs)
{
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

bool TAmanoTransfer::fail(const QString& why)
{
    m_error = why;
    return false;
}

void TAmanoTransfer::pause() const
{
    if (m_pauseMs > 0)
        QThread::msleep(m_pauseMs);
}

// Call once at the start of a transfer: it resets the error state, so a reason left by an earlier
// run is not reported for this one. Null means the reason is already stored.
std::unique_ptr<IAmanoControl> TAmanoTransfer::newControl()
{
    m_error.clear();
    m_missingAddress = false;
    if (!QDir().mkpath(m_folder)) {
        fail(QStringLiteral("Cannot create the folder \"%1\"").arg(m_folder));
        return nullptr;
    }
    std::unique_ptr<IAmanoControl> control = m_factory ? m_factory() : nullptr;
    if (!control)
        fail(QStringLiteral("Amano terminals are not available on this computer."));
    return control;
}

// Polls about every 20 ms. The status is read before the deadline is tested, so even a zero limit
// gets one look. With errorEnds false an "error" status does not end the wait, which then lasts
// until "ok" or the limit.
bool TAmanoTransfer::waitStatus(IAmanoControl& control, bool errorEnds)
{
    QDeadlineTimer deadline(m_statusWaitMs);
    for (;;) {
        const QString status = control.Status();
        if (status.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
            return true;
        if (errorEnds && status.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("The Amano terminal answered with an error."));
        if (deadline.hasExpired())
            return fail(QStringLiteral("The Amano terminal did not answer within %1 s.").arg(m_statusWaitMs / 1000));
        QThread::msleep(20);
    }
}

bool TAmanoTransfer::connectTo(const QString& settingsText, IAmanoControl& control)
{
    const TClock_Setting s = ParseClockSettings(settingsText, QString(), 0, 2);
    // Tested ahead of CheckClockSetting so that a blank address sets the flag behind
    // MissingAddress, which lets the dialog show its own translated text.
    if (s.IPAddress.trimmed().isEmpty()) {
        m_missingAddress = true;
        return fail(QStringLiteral("Please, enter the clock setting (IP address and TCP Port)."));
    }
    const QString problem = CheckClockSetting(s, rkAmano);
    if (!problem.isEmpty())
        return fail(problem);
    QString folder = AppFolder();
    folder.chop(1);
    control.SetNetPort(s.TCPPort);
    control.SetOverTime(0);
    control.SetLPath(folder);
    control.Connect(s.IPAddress, QStringLiteral("Line =\r\nid =\r\ncard =\r\npassword=\r\n"));
    return waitStatus(control, false);
}

bool TAmanoTransfer::fetch(IAmanoControl& control, const QString& terminalFile)
{
    const QString name = terminalFile.mid(terminalFile.lastIndexOf(QLatin1Char('\\')) + 1);
    const QString local = m_folder + name;
    control.FetchFile(local, terminalFile);
    if (!waitStatus(control, true))
        return false;
    // Templates and text files stay as received; other files are decoded line by line through the
    // same control into a second file, so wdgl.wds also yields wdgl.Txt.
    const QString ext = QFileInfo(name).suffix();
    if (ext.compare(QLatin1String("Txt"), Qt::CaseInsensitive) == 0 || ext.compare(QLatin1String("s10"), Qt::CaseInsensitive) == 0)
        return true;
    QFile in(local);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("File not found: \r\n") + local);
    QStringList decoded;
    for (const QString& line : QString::fromUtf8(in.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            decoded << control.DecodeLine(line);
    if (!WriteText(m_folder + amano::DecodedName(name), decoded.join(QLatin1String("\r\n")) + QLatin1String("\r\n")))
        return fail(QStringLiteral("Cannot write \"%1\"").arg(amano::DecodedName(name)));
    return true;
}

bool TAmanoTransfer::upload(IAmanoControl& control, const QString& name)
{
    control.SendFile(m_folder + name, QStringLiteral("\\\\dwdata\\") + name);
    return waitStatus(control, true);
}

bool TAmanoTransfer::DownloadEmployeesToAmano(const QString& settingsText, const QList<amano::Employee>& employees)
{
    std::unique_ptr<IAmanoControl> control = newControl();
    if (!control)
        return false;
    if (employees.isEmpty())
        return fail(QStringLiteral("Employees data not exist."));
    // The list is written before connecting, so a disk failure ends the transfer without
    // contacting the terminal.
    const QString file = m_folder + QLatin1String(amano::kEmployeeFile);
    if (!WriteText(file, amano::EmployeeFileText(employees)))
        return fail(QStringLiteral("Cannot write \"%1\"").arg(file));
    const bool ok = connectTo(settingsText, *control) && upload(*control, QLatin1String(amano::kEmployeeFile));
    control->Disconnect();
    return ok;
}

bool TAmanoTransfer::SendFingersToAmano(const QString& settingsText)
{
    std::unique_ptr<IAmanoControl> control = newControl();
    if (!control)
        return false;
    bool ok = connectTo(settingsText, *control);
    if (ok) {
        pause();
        // Sends the list already in the folder; nothing here rebuilds it. If that upload fails,
        // the loop stops before its first template.
        ok = upload(*control, QLatin1String(amano::kEmployeeFile));
        const QStringList fingers = QDir(m_folder).entryList({QStringLiteral("*") + QLatin1String(amano::kFingerExt)},
                                                             QDir::Files, QDir::Name);
        for (const QString& name : fingers) {
            if (!ok)
                break;
            ok = upload(*control, name);
        }
        if (ok)
            pause();
    }
    control->Disconnect();
    return ok;
}

bool TAmanoTransfer::GetFingersFromAmano(const QString& settingsText)
{
    std::unique_ptr<IAmanoControl> control = newControl();
    if (!control)
        return false;
    bool ok = connectTo(settingsText, *control) && fetch(*control, QStringLiteral("\\updata\\") + QLatin1String(amano::kUserFile));
    QString userText, employeeText;
    if (ok) {
        userText = ReadText(m_folder + QLatin1String(amano::kUserText), &ok);
        if (!ok)
            fail(QStringLiteral("File not found: \r\n") + m_folder + QLatin1String(amano::kUserText));
    }
    if (ok) {
        for (const auto& [id, finger] : amano::FingerRecords(userText)) {
            ok = fetch(*control, QStringLiteral("\\updata\\") + amano::FingerFileName(id, finger));
            if (!ok)
                break;
        }
    }
    if (ok) {
        employeeText = ReadText(m_folder + QLatin1String(amano::kEmployeeFile), &ok);
        if (!ok)
            fail(QStringLiteral("File not found: \r\n") + m_folder + QLatin1String(amano::kEmployeeFile));
    }
    if (ok) {
        // Flags depend on which templates are in the folder, so this must follow the fetch loop.
        // The list is written once, after both changes, so a failed fetch leaves the old wdda.wts
        // in place.
        const QString flagged = amano::MarkFingerFlags(employeeText, m_folder);
        ok = WriteText(m_folder + QLatin1String(amano::kEmployeeFile), amano::MergeUmValues(flagged, userText))
            || fail(QStringLiteral("Cannot write \"%1\"").arg(QLatin1String(amano::kEmployeeFile)));
    }
    if (ok)
        pause();
    control->Disconnect();
    return ok;
}

} // namespace prismara
