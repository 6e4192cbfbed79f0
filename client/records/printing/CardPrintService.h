#pragma once
// The card print sequence without a window: the server decides which
// records may be printed (asking the operator for the admin print password
// when it says so), the allowed cards are filled from their records and put
// out as one job, and each card that reached the printer is counted with its
// audit row by the server. The data-entry form and the employee register
// both print through PrintCards; a test drives it with a scripted port.
#include "client/carddesign/CardPrintFill.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace prismara {

namespace dataset { class ClientDataSet; }
class TMethodAdminClient;

// One stored card design, ready to fill.
struct CardPrintDesign {
    std::shared_ptr<const report::TfrxReport> Report;
    DesignAssetBytes Assets;
    StoredFileFetcher FetchStoredFile;  // empty: stored-file pictures stay empty
    QStringList ColorFields;            // memos bound to these take the colour their text names
};

// What the sequence asks of the operator and of the printer. The form
// answers with the password box and the report window, tests with scripts.
class CardPrintPort {
public:
    virtual ~CardPrintPort() = default;
    // The admin print password as typed; nothing when the operator cancels.
    virtual std::optional<QString> AskAdminPassword() = 0;
    // Puts the filled cards out (printer or preview). False, with the reason,
    // when the print system refused the job: nothing is counted then.
    virtual bool Deliver(std::shared_ptr<const report::PreparedReport> cards, QString* error) = 0;
    // Called after each card is filled, so a window can stay responsive.
    virtual void Progress(int done, int total) { (void)done; (void)total; }
};

struct CardPrintOutcome {
    QList<double> Printed;  // keys delivered and counted by the server
    bool Refused = false;   // a record was refused: it and the later ones were not printed
    QString Error;          // the refusal text or the failure; empty when all went out
    bool ok() const { return Error.isEmpty(); }
};

// Prints the records with these keys (in this order) from records, whose
// current row is moved to each one and put back afterwards. tableName is
// the card-holder table (or the employee table) the server checks.
// Refusals and failures come back in the outcome, never as exceptions.
CardPrintOutcome PrintCards(TMethodAdminClient& server, const QString& tableName, const CardPrintDesign& design,
                            dataset::ClientDataSet& records, const QList<double>& keys, CardPrintPort& port,
                            const QString& keyColumn = QStringLiteral("AutoNo"));

// Fills the design for the records' current row: one card, front and back.
report::PreparedReport FillCard(const CardPrintDesign& design, const dataset::ClientDataSet& records,
                                const report::LogSink& log = {});

} // namespace prismara
