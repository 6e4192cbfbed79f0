#pragma once
#include "client/session/pickers/CalendarState.h"

#include <QDialog>
#include <QVector>

class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;

namespace prismara {

class Tx11BitBtn;
class Tx11Edit;
class Tx11Form;
class Tx11GroupBox;
class Tx11RadioButton;

// The small modal calendar: 42 day cells (columns are weeks, rows the days
// Saturday to Friday), the calendar kind, the year and month arrows and the
// three typed fields. All of its rules live in CalendarState.
class TTFormCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TTFormCalendar(int date, bool hijri, QWidget* owner = nullptr);

    const CalendarState& State() const { return state_; }
    int Date() const { return state_.date(); }
    // Cell "W<week><weekday>", week 1..6, weekday 1..7 (1 = Saturday).
    QToolButton* Cell(int week, int weekday) const;
    QWidget* Box() const { return box_; }
    Tx11Edit* EdtYear() const { return edtYear_; }
    Tx11Edit* EdtMonth() const { return edtMonth_; }
    Tx11Edit* EdtDay() const { return edtDay_; }
    QToolButton* MonthArrow(bool up) const { return up ? monthUp_ : monthDown_; }
    QToolButton* YearArrow(bool up) const { return up ? yearUp_ : yearDown_; }
    Tx11RadioButton* KindButton(bool hijri) const { return hijri ? hijriItem_ : gregorianItem_; }
    Tx11BitBtn* BtnOk() const { return btnOk_; }
    Tx11BitBtn* BtnCancel() const { return btnCancel_; }
    QLabel* BarCaption() const { return barCaption_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildCells(QGridLayout* grid);
    void showState();
    void drawMonth();
    void placeBox();
    void cellClicked(int cell);
    void kindClicked(bool hijri);
    void dayEdited();
    void monthEdited();
    void yearEdited();
    void okClicked();

    CalendarState state_;
    Tx11Form* fx_ = nullptr;
    QVector<QToolButton*> cells_;   // week by week, Saturday first
    QWidget* box_ = nullptr;
    Tx11GroupBox* kind_ = nullptr;
    Tx11RadioButton* gregorianItem_ = nullptr;
    Tx11RadioButton* hijriItem_ = nullptr;
    Tx11Edit* edtYear_ = nullptr;
    Tx11Edit* edtMonth_ = nullptr;
    Tx11Edit* edtDay_ = nullptr;
    QToolButton* yearUp_ = nullptr;
    QToolButton* yearDown_ = nullptr;
    QToolButton* monthUp_ = nullptr;
    QToolButton* monthDown_ = nullptr;
    Tx11BitBtn* btnOk_ = nullptr;
    Tx11BitBtn* btnCancel_ = nullptr;
    QLabel* barCaption_ = nullptr;
};

// Asks for one date. date is YYYYMMDD in either calendar (0: today) and on
// OK receives the picked date in the asked calendar; Cancel leaves it as it
// was. True on OK.
bool PickDate(int& date, bool hijri);

} // namespace prismara
