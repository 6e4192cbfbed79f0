/*
 * Shows an open-file dialog for filters written in the "Description|*.a;*.b" form and hands back
 * one chosen path. The filter text is converted to Qt's form first, and a small dialog subclass
 * corrects the letter case of an added extension before the base class checks that the file
 * exists.
 */
#include "client/session/ChooseFile.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace prismara {

QStringList FileDialogFilters(const QString& filter)
{
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, so a leftover at the end, as after a closing "|", is ignored.
    // "Excel (*.xls)|*.xls;*.xlsx" becomes "Excel (*.xls *.xlsx)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(shownPatterns);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        filters << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

namespace {

// The dialog adds the default suffix as written ("XLS") to a typed name
// without one; on a case-sensitive file system the file may carry it in
// another case, or the name may already be complete.
class OpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    // With the suffix XLS, a typed "report" arrives as "report.XLS". If that does not exist,
    // "report.xls", "report.XLS" and "report" are tried in turn and the first real file is
    // selected. When none fits, the selection stays and the base class deals with it.
    void accept() override
    {
        const QStringList files = selectedFiles();
        const QString suffix = QLatin1Char('.') + defaultSuffix();
        if (files.size() == 1 && !defaultSuffix().isEmpty() && !QFileInfo::exists(files.constFirst())
            && files.constFirst().endsWith(suffix)) {
            const QString typed = files.constFirst().chopped(suffix.size());
            for (const QString& candidate : {typed + suffix.toLower(), typed + suffix.toUpper(), typed}) {
                if (QFileInfo(candidate).isFile()) {
                    selectFile(candidate);
                    break;
                }
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

bool ChooseOpenFile(QString& fileName, const QString& defaultExtension, const QString& filter)
{
    OpenFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QString suffix = defaultExtension;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    const QStringList filters = FileDialogFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Written only after a confirmed choice, so a cancelled dialog leaves the caller's value as it
    // was.
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace prismara
