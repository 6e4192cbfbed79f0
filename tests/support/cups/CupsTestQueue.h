#pragma once
// The private CUPS scheduler the ctest fixture "cups" starts (cupsd.sh): its
// PDF queue, and the finished PDF of a job sent to it.

#include <QDir>
#include <QString>
#include <QStringList>
#include <optional>

namespace prismara::testing {

// Points this process at the test scheduler when the fixture runs one; call
// before anything asks CUPS for printers (a namespace-scope constant works).
bool UseCupsTestScheduler();

class CupsTestQueue {
public:
    // The queue, when the fixture started one and CUPS lists it.
    static std::optional<CupsTestQueue> Find();

    const QString& name() const { return name_; }
    QStringList pdfs() const;
    // The PDF of a job titled titleStart... that is not among `before`, once
    // the job has finished: the PDF printer names its files after the job's
    // title (other test programs print to the same queue at the same time),
    // and a file shows while the job still writes it. Empty after a minute.
    QString waitForNewPdf(const QStringList& before, const QString& titleStart) const;

private:
    QString name_;
    QDir folder_;
};

} // namespace prismara::testing
