#pragma once
// The card print sequence's port for an operator at a window: the password
// box, the report window for "Preview before print", the card printer the
// settings name (GenSetting/CPrinter) or the print dialog when none is named,
// and the window kept painting between cards.
#include "client/records/printing/CardPrintService.h"

class QWidget;

namespace prismara {

// The card printer of the settings (INI GenSetting CPrinter; empty: ask).
QString CardPrinterSetting();

class OperatorPrintPort : public CardPrintPort {
public:
    OperatorPrintPort(QWidget* owner, bool previewOnly, QString title);
    std::optional<QString> AskAdminPassword() override;
    bool Deliver(std::shared_ptr<const report::PreparedReport> cards, QString* error) override;
    void Progress(int done, int total) override;

private:
    QWidget* owner_;
    bool previewOnly_;
    QString title_;
};

} // namespace prismara
