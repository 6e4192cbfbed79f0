#pragma once
// The frame the two pickers of this folder share: a caption, a read-only grid
// over a dataset opened on a named provider, Ok (Enter, double click) and
// Cancel (Esc). The provider is closed on the server when the dialog goes.
#include <QDialog>

namespace prismara {

namespace dataset { class ClientDataSet; }
class Tx11BitBtn;
class Tx11Form;
class Tx11Label;
class TsDBGridMod;

class TPickDialogBase : public QDialog {
    Q_OBJECT
public:
    TPickDialogBase(const QString& objectName, const QString& provider, const QString& captionA,
                    const QString& captionE, QWidget* owner);
    ~TPickDialogBase() override;

    TsDBGridMod* GValueList() const { return grid_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    dataset::ClientDataSet& Db() const { return *db_; }
    Tx11Form* Fx() const { return fx_; }

protected:
    // Opens the rows with the SELECT text (errors are shown by the opening).
    void openRows(const QString& selectText);
    // Ok: the subclass takes the current row's values, then the dialog closes.
    virtual void takeChoice() = 0;
    // Lays out and styles the form; subclasses call it once the columns are set.
    void finish(int width, int height);

private:
    QString provider_;
    Tx11Form* fx_ = nullptr;
    Tx11Label* formCap_ = nullptr;
    TsDBGridMod* grid_ = nullptr;
    Tx11BitBtn* btnOk_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
    dataset::ClientDataSet* db_ = nullptr;
};

} // namespace prismara
