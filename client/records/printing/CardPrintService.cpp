/*
 * Prints cards for a list of record keys under the server's control. PrintCards asks for a verdict
 * on every key, fills one report per allowed record with FillCard, delivers them through the port
 * as a single job, and only then reports each card to the server for counting. The password typed
 * on the way is kept, because the counting calls need it as well.
 */
#include "client/records/printing/CardPrintService.h"

#include "client/records/printing/MemoColour.h"
#include "client/session/ServerProxies.h"
#include "client/session/reports/ClientDataSetReportSource.h"
#include "common/wire/WireText.h"
#include "framework/core/Log.h"
#include "platform/dataset/ClientDataSet.h"

#include <exception>

namespace prismara {

namespace {

QString RefusedText()
{
    return QStringLiteral("You don't have permision to act this task");
}

// Keys {5, 7, 9} from 1 give "7,9". The fixed format without decimals matters: the default would
// write 12345678 as 1.23457e+07.
QString JoinKeys(const QList<double>& keys, qsizetype from)
{
    QStringList parts;
    for (qsizetype i = from; i < keys.size(); ++i)
        parts << QString::number(keys[i], 'f', 0);
    return parts.join(u',');
}

// The server's verdicts for keys[from..]: one letter per key, '1' allowed,
// 'P' needs the admin password, '0' refused. Throws on a malformed answer.
QString AskServer(TMethodAdminClient& server, const QString& tableName, const QList<double>& keys, qsizetype from,
                  const QString& password)
{
    const QString verdicts = server.CheckCardPrint(tableName, JoinKeys(keys, from), password);
    // Checking the length here lets PrintCards index the answer by key position without a further
    // test.
    if (verdicts.size() != keys.size() - from) {
        const QString reason = server.ErrorMessage();
        throw std::runtime_error((reason.isEmpty() ? QStringLiteral("The server did not judge the print.") : reason)
                                     .toStdString());
    }
    return verdicts;
}

// Restores the records' current row however the print ends.
class KeepRow {
public:
    explicit KeepRow(dataset::ClientDataSet& records) : records_(records), recNo_(records.recNo()) {}
    ~KeepRow()
    {
        // A recNo of 0 or less means there was no current row to return to.
        if (recNo_ > 0 && records_.recNo() != recNo_)
            records_.setRecNo(recNo_);
    }

private:
    dataset::ClientDataSet& records_;
    int recNo_;
};

} // namespace

// Needs a non-null design.Report, which PrintCards checks. The data source is local and covers
// only the current record, so the records must stand on the right row for the whole call.
report::PreparedReport FillCard(const CardPrintDesign& design, const dataset::ClientDataSet& records,
                                const report::LogSink& log)
{
    ClientDataSetReportSource source(records, ClientDataSetReportSource::Rows::CurrentRecord);
    CardFillSources sources;
    sources.Assets = design.Assets;
    sources.FetchStoredFile = design.FetchStoredFile;
    sources.Log = log;
    report::PrepareOptions options;
    // Both dataset names lead to the same source, so a design may refer to the record by either.
    options.bind(QStringLiteral("dbTable"), &source);
    options.bind(QStringLiteral("frxDBDataset1"), &source);
    options.Log = log;
    options.OnBeforePrint = [fill = CardBeforePrintHook(std::move(sources)), colours = design.ColorFields](
                                report::TfrxView& view, const report::PrintContext& context) {
        // The fill hook runs before the colouring, so ApplyMemoColour works on the view as already
        // filled.
        fill(view, context);
        ApplyMemoColour(view, context, colours);
    };
    return report::prepareReport(*design.Report, options);
}

CardPrintOutcome PrintCards(TMethodAdminClient& server, const QString& tableName, const CardPrintDesign& design,
                            dataset::ClientDataSet& records, const QList<double>& keys, CardPrintPort& port,
                            const QString& keyColumn)
{
    CardPrintOutcome outcome;
    if (keys.isEmpty() || !design.Report)
        return outcome;
    try {
        // The server judges every record first; the cards before the first
        // refusal go out, the refused one and those after it do not.
        QString password;  // as sent: wire-encoded
        QString verdicts = AskServer(server, tableName, keys, 0, password);
        QList<double> allowed;
        bool asked = false;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QChar verdict = verdicts[i];
            // The password is asked for once at most. With keys {5, 7, 9} and "1P1", the box
            // appears at 7, the server judges "7,9" again, and an answer of "11" makes the whole
            // "111". After Cancel, or if the new answer is still 'P', the key counts as refused.
            if (verdict == u'P' && !asked) {
                asked = true;
                const std::optional<QString> typed = port.AskAdminPassword();
                if (typed) {
                    password = EncodeSqlText(*typed);
                    verdicts = verdicts.left(i) + AskServer(server, tableName, keys, i, password);
                    verdict = verdicts[i];
                }
            }
            // The refusal stays in the outcome even when the earlier cards are printed, so Refused
            // and a filled Printed list can occur together.
            if (verdict != u'1') {
                outcome.Refused = true;
                outcome.Error = RefusedText();
                break;
            }
            allowed << keys[i];
        }
        if (allowed.isEmpty())
            return outcome;

        auto cards = std::make_shared<report::PreparedReport>();
        {
            // The scope ends before delivery, so the operator's row is back in place by then, also
            // when a card fails to fill.
            KeepRow keep(records);
            const report::LogSink log = [](const QString& line) { WriteLogLine(line); };
            for (qsizetype i = 0; i < allowed.size(); ++i) {
                // A key that is not among the loaded records aborts the whole job; nothing has
                // been delivered yet, so no card goes out.
                if (!records.locate(keyColumn, {allowed[i]}))
                    throw std::runtime_error(
                        QStringLiteral("Record %1 is not in the list.").arg(allowed[i], 0, 'f', 0).toStdString());
                cards->append(FillCard(design, records, log));
                port.Progress(int(i) + 1, int(allowed.size()));
            }
        }
        QString error;
        if (!port.Deliver(cards, &error)) {
            outcome.Error = error.isEmpty() ? QStringLiteral("The cards were not printed.") : error;
            // The delivery error replaces an earlier refusal, as no card was printed at all.
            outcome.Refused = false;
            return outcome;
        }
        // Each card that went out is counted, with its audit row, by the server.
        for (double key : allowed) {
            // Caught per card, so one failed count does not keep the others from being recorded.
            // Printed lists only the keys the server confirmed, which can be fewer than were
            // delivered.
            try {
                if (server.RecordCardPrint(tableName, key, password))
                    outcome.Printed << key;
                else
                    WriteLogLine(QStringLiteral("print:") + server.ErrorMessage());
            } catch (const std::exception& e) {
                WriteLogLine(QStringLiteral("print:") + QString::fromUtf8(e.what()));
            }
        }
    } catch (const std::exception& e) {
        outcome.Refused = false;
        outcome.Error = QString::fromUtf8(e.what());
        WriteLogLine(QStringLiteral(" print Error:") + outcome.Error);
    }
    return outcome;
}

} // namespace prismara
