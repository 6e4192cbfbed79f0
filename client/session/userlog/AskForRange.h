#pragma once
// The date range prompt: two read-only dates picked from the calendar.
#include <QDialog>

namespace prismara {

class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;

class TAskForRangeF : public QDialog {
    Q_OBJECT
public:
    explicit TAskForRangeF(QWidget* owner = nullptr);

    int DateFrom() const { return from_; }
    int DateTo() const { return to_; }
    void SetDates(int from, int to);
    Tx11Edit* EdtFrom() const { return edtFrom_; }
    Tx11Edit* EdtTo() const { return edtTo_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }

private:
    void pick(int& date, Tx11Edit* edit);

    Tx11Form* fx_ = nullptr;
    Tx11Edit* edtFrom_ = nullptr;
    Tx11Edit* edtTo_ = nullptr;
    Tx11BitBtn* btnOk_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
    int from_ = 0;
    int to_ = 0;
};

// Asks for a date range; on OK true with both dates (YYYYMMDD). The order of
// the two is not checked here.
bool AskDateRange(int& DateFrom, int& DateTo);

} // namespace prismara
