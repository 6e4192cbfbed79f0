#pragma once
// The data-entry form's card printing: the design chooser, the live card
// preview of the current record, and Print / Preview through the one print
// sequence (CardPrintService). The form owns one and only forwards its
// toolbar clicks and record moves here.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
class QTableWidget;
class QWidget;

namespace prismara {

namespace dataset { class ClientDataSet; }
class RecordStore;

class EntryCardPrinting : public QObject {
    Q_OBJECT
public:
    EntryCardPrinting(QWidget* form, RecordStore& store);
    ~EntryCardPrinting() override;

    // The pane that shows the current record's card (pnl3).
    QLabel* PreviewPane() const { return preview_; }
    // "Preview before print".
    QCheckBox* PreviewBeforePrint() const { return cbPreview_; }
    // The design chooser (pnl4) and its list (GValueList).
    QWidget* Chooser() const { return chooser_; }
    QTableWidget* DesignList() const { return designList_; }
    void setColorFields(const QStringList& fields) { colorFields_ = fields; }

    // Shows or hides the chooser under anchor; the mode ("print" or empty)
    // is what "Ok" does. Showing it reads the design rows anew, so designs
    // saved meanwhile in the designer are listed.
    void ShowReportChooser(const QString& mode, bool visible, QWidget* anchor = nullptr);
    // Prints the chooser's design for the selected records (keys in order),
    // or the current record when fewer than two are selected.
    void PrintChosen(const QList<double>& selectedKeys);
    // The default design filled for the current record, in the pane.
    void RefreshCardPreview();
    // An empty pane (a new record, no record).
    void ClearCardPreview();
    // While false (loading, printing) the preview is not refreshed.
    void setPreviewAllowed(bool allowed) { previewAllowed_ = allowed; }
    bool PreviewAllowed() const { return previewAllowed_; }
    // The design rows (opened on first use, and read again while there are
    // none or after ForgetDesigns).
    dataset::ClientDataSet& DesignRows();
    // The designs are read again when next needed (the designer may have
    // changed them).
    void ForgetDesigns();

signals:
    // "Ok" of the chooser in print mode: the form answers with PrintChosen.
    void printRequested();

private:
    void emitPrint();

    QWidget* form_;
    RecordStore& store_;
    std::unique_ptr<dataset::ClientDataSet> designRows_;
    QLabel* preview_ = nullptr;
    QCheckBox* cbPreview_ = nullptr;
    QWidget* chooser_ = nullptr;
    QTableWidget* designList_ = nullptr;
    QString mode_;
    QStringList colorFields_;
    bool previewAllowed_ = true;
};

} // namespace prismara
