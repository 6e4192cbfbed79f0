// Terminals read by their makers' programs: the reader writes the program's
// settings file or parameters, runs it with an argument list and a time
// limit, and converts what it left behind. Output files are deleted before
// the run and must exist after it, so a stale file is never converted.

#include "client/attendance/TerminalFiles.h"
#include "client/attendance/kinds/Kinds.h"
#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "platform/terminals/OutsideProgram.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace prismara {

// Each path comes from the settings file; a missing or blank entry falls back to the maker's file
// name in the application folder. The name is joined to AppFolder() with no separator, so that
// text has to end in one.
TerminalPrograms TerminalPrograms::FromIni()
{
    const QString section = QStringLiteral("Terminal Programs");
    const auto program = [&](const char* key, const char* file) {
        const QString configured = ReadIniSetting(section, QString::fromLatin1(key), QString()).toString().trimmed();
        return configured.isEmpty() ? AppFolder() + QString::fromLatin1(file) : configured;
    };
    TerminalPrograms p;
    p.acroprint = program("Acroprint", "Acrocomm.exe");
    p.idti = program("IDTI", "IDTI.EXE");
    p.suprema = program("Suprema", "BioStar.EXE");
    p.duoPass = program("DuoPass", "DuoPass.exe");
    bool ok = false;
    const int seconds = ReadIniSetting(section, QStringLiteral("Time Limit"), 300).toString().toInt(&ok);
    // Text that is not a number, zero and negative values all give 300000 ms, the same five
    // minutes as the default of 300 seconds. An entry of 45 gives 45000.
    p.timeLimitMs = ok && seconds > 0 ? seconds * 1000 : 300000;
    return p;
}

namespace {

bool Checked(ReadContext& ctx)
{
    const QString problem = CheckClockSetting(ctx.settings, ctx.kind);
    return problem.isEmpty() || ctx.Fail(problem);
}

// A file that is not there counts as success; only one that exists and cannot be deleted stops the
// read.
bool RemoveStale(ReadContext& ctx, const QString& fileName)
{
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        return ctx.Fail(QStringLiteral("Cannot delete the old file \"%1\"").arg(fileName));
    return true;
}

// Runs the program; false (with the reason) when it could not start, was
// stopped at the time limit or crashed. The exit code is the caller's.
bool Run(ReadContext& ctx, const QString& program, const QStringList& arguments, int* exitCode)
{
    terminals::ProgramRun run;
    run.program = program;
    run.arguments = arguments;
    run.workingFolder = AppFolder();
    run.timeLimitMs = ctx.programs.timeLimitMs;
    const terminals::ProgramResult r = terminals::RunOutsideProgram(run);
    // exitCode is written only after a run that ended by itself, so on false the caller's variable
    // keeps its starting value.
    if (!r.ran())
        return ctx.Fail(r.error);
    *exitCode = r.exitCode;
    return true;
}

// Tests existence only, so an empty file passes. The answer means "written by this run" only if
// RemoveStale was called on the same name before Run.
bool OutputWritten(ReadContext& ctx, const QString& program, const QString& output)
{
    if (QFile::exists(output))
        return true;
    return ctx.Fail(QStringLiteral("%1 ended without writing \"%2\"").arg(QFileInfo(program).fileName(), output));
}

bool WriteTextFile(ReadContext& ctx, const QString& fileName, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so the program
    // never finds half a settings file. A failed write is remembered and makes commit() fail,
    // which is why the loop does not test each one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return ctx.Fail(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
    if (!file.commit())
        return ctx.Fail(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    return true;
}

// Overwrites target with the bytes of source.
bool CopyInto(ReadContext& ctx, const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    // The source is opened first: when it cannot be read, the target is not opened and so not
    // truncated.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ctx.Fail(QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(source, target));
    const QByteArray bytes = in.readAll();
    // QFile buffers its writes, so a full disk may show only at the flush.
    if (out.write(bytes) != bytes.size() || !out.flush())
        return ctx.Fail(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, target, out.errorString()));
    return true;
}

// 5 March 2024 gives "20240305", which sorts by date as plain text.
QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// Data passes through three files: the program's raw file of the day, a copy of it under FileName,
// and the converted file whose name is handed back. On failure FileName may already have been
// changed to a fresh name.
bool ReadAcroprint(ReadContext& ctx, QString& FileName)
{
    if (!Checked(ctx))
        return false;
    const TClock_Setting& s = ctx.settings;
    QStringList ini;
    if (s.ConnectionType == 1)
        ini << QStringLiteral("MODEM");
    // A modem line needs the serial settings too, so type 1 writes MODEM, BAUDS and PORT, while
    // type 0 writes only the last two.
    if (s.ConnectionType == 0 || s.ConnectionType == 1)
        ini << QStringLiteral("BAUDS %1").arg(s.Baud) << QStringLiteral("PORT %1").arg(s.ComPort);
    if (s.ConnectionType == 2)
        ini << QStringLiteral("CONNECTION TCP") << QStringLiteral("TCPADDRESS %1").arg(s.IPAddress)
            << QStringLiteral("TCPPORT %1").arg(s.TCPPort);
    ini << QStringLiteral("WAIT %1").arg(s.WaitSeconds);
    const QStringList ids = TerminalIdList(s.TerminalIds);
    // The mode letter must come before the ids. Ids 3 and 7 give the lines R, #3, #7; id 3 alone
    // gives S, #3.
    ini << (ids.size() == 1 ? QStringLiteral("S") : QStringLiteral("R"));
    for (const QString& id : ids)
        ini << QStringLiteral("#") + id;
    if (!WriteTextFile(ctx, AppFolder() + QStringLiteral("Acrocomm.ini"), ini))
        return false;

    QStringList args{QStringLiteral("-P-")};
    // Mode letter and number form one argument with no space: DialMode 2 and number 123 give
    // "-MP123", any other mode "-MT123".
    if (s.ConnectionType == 1)
        args << QStringLiteral("-M") + (s.DialMode == 2 ? QStringLiteral("P") : QStringLiteral("T")) + s.PhoneNo;
    const QString raw = TransFolder() + Today() + QStringLiteral(".Tmp");
    // CopyInto truncates its target, so an existing file gets a new name here to keep the earlier
    // read's data.
    if (QFile::exists(FileName))
        FileName = NewTransFileName(FileName);
    // The raw name is the same all day, so a second read on one day meets the first one's file.
    if (!RemoveStale(ctx, raw))
        return false;
    args << QStringLiteral("-A") + raw;
    if (ctx.clockReset)
        args << QStringLiteral("-r");

    int exitCode = -1;
    if (!Run(ctx, ctx.programs.acroprint, args, &exitCode))
        return false;
    // Here zero means success, the reverse of the test in ReadIdti.
    if (exitCode != 0)
        return ctx.Fail(QStringLiteral("Acrocomm ended with exit code %1").arg(exitCode));
    if (!OutputWritten(ctx, ctx.programs.acroprint, raw) || !CopyInto(ctx, raw, FileName))
        return false;
    QString converted = NewTransFileName(TransStem() + QStringLiteral("00.Tmp"));
    if (!ConvertAcroprint(ctx, converted, FileName))
        return false;
    FileName = converted;
    return true;
}

// FileName is first the file IDTI writes, then the converter's input, and is replaced by the
// converted name only at the end.
bool ReadIdti(ReadContext& ctx, QString& FileName)
{
    if (!Checked(ctx) || !RemoveStale(ctx, FileName))
        return false;
    // The settings travel as one argument split at semicolons, so one inside the name would cut it
    // into two fields.
    if (FileName.contains(QLatin1Char(';')))
        return ctx.Fail(QStringLiteral("The file name \"%1\" may not hold \";\"").arg(FileName));
    const TClock_Setting& s = ctx.settings;
    // The fields are known by position, so their order must not change. The connection type is
    // sent one higher than it is stored: 2 goes out as 3.
    QStringList params{s.TerminalIds, QString::number(s.ConnectionType + 1), QString::number(s.ComPort),
                       QString::number(s.Baud), s.IPAddress, QString::number(s.TCPPort), FileName};
    // The reset mark is an eighth field at the end, which leaves the first seven in place.
    if (ctx.clockReset)
        params << QStringLiteral("R");
    int exitCode = 0;
    if (!Run(ctx, ctx.programs.idti, {params.join(QLatin1Char(';'))}, &exitCode))
        return false;
    // IDTI.EXE reports success with a non-zero exit code.
    if (exitCode == 0)
        return ctx.Fail(QStringLiteral("IDTI ended with exit code 0: no records were read"));
    if (!OutputWritten(ctx, ctx.programs.idti, FileName))
        return false;
    QString converted = NewTransFileName(QString());
    if (!ConvertIdti(ctx, converted, FileName))
        return false;
    FileName = converted;
    return true;
}

// The program writes straight to FileName; nothing is converted here and the name stays as the
// caller gave it.
bool ReadSuprema(ReadContext& ctx, QString& FileName)
{
    if (!Checked(ctx) || !RemoveStale(ctx, FileName))
        return false;
    if (FileName.contains(QLatin1Char(';')))
        return ctx.Fail(QStringLiteral("The file name \"%1\" may not hold \";\"").arg(FileName));
    const TClock_Setting& s = ctx.settings;
    int exitCode = 0;
    const QString param = s.IPAddress + QLatin1Char(';') + QString::number(s.TCPPort) + QLatin1Char(';') + FileName;
    if (!Run(ctx, ctx.programs.suprema, {param}, &exitCode))
        return false;
    // BioStar's exit code says nothing; its file does.
    return OutputWritten(ctx, ctx.programs.suprema, FileName);
}

// The program gets no arguments: settings and output pass through two fixed names in the
// application folder, so one read must end before another starts. The incoming FileName is not
// read, only replaced on success.
bool ReadDuoPass(ReadContext& ctx, QString& FileName)
{
    if (!Checked(ctx))
        return false;
    const TClock_Setting& s = ctx.settings;
    const QString ini = AppFolder() + QStringLiteral("DuoPass.ini");
    const QString output = AppFolder() + QStringLiteral("TransFile.Txt");
    if (!RemoveStale(ctx, ini) || !RemoveStale(ctx, output))
        return false;
    if (!WriteTextFile(ctx, ini,
                       {QStringLiteral("[ClockSetting]"), QStringLiteral("nTID=") + s.TerminalIds,
                        QStringLiteral("IPAddress=") + s.IPAddress, QStringLiteral("ServerPort=%1").arg(s.TCPPort)}))
        return false;
    int exitCode = 0;
    if (!Run(ctx, ctx.programs.duoPass, {}, &exitCode) || !OutputWritten(ctx, ctx.programs.duoPass, output))
        return false;
    QString converted = NewTransFileName(TransStem() + QStringLiteral(".Tmp"));
    if (!ConvertDuoPass(ctx, converted, output))
        return false;
    FileName = converted;
    return true;
}

} // namespace prismara
