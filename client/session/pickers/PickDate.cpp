/*
 * Shows a month as a grid of buttons and lets the operator pick a day by click, arrow or typing.
 * Arrows, day cells and the calendar choice change the state object first and then redraw the
 * whole form from it, while the edits pass their text to the state and redraw only what a finished
 * month or year affects. OK reads the three edits once more before the dialog closes. The calling
 * function then converts the result to the calendar it was asked for, whichever one the operator
 * was viewing.
 */
#include "client/session/pickers/PickDate.h"

#include "framework/controls/DigitInput.h"
#include "framework/controls/ShortCuts.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/skin/Restyle.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Tx11Form.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

// The order must match the weekday rows of the state: index 0 is Saturday, which is row 1 there,
// and index 6 is Friday, row 7.
const char* const kDayNames[7][2] = {
    {"السبت", "Saturday"}, {"الأحد", "Sunday"},   {"الاثنين", "Monday"}, {"الثلاثاء", "Tuesday"},
    {"الأربعاء", "Wednesday"}, {"الخميس", "Thursday"}, {"الجمعة", "Friday"},
};

Tx11Edit* DigitsEdit(QWidget* parent, const char* name, int digits)
{
    auto* e = new Tx11Edit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataEntry(DeInteger);
    e->setMaxLength(digits);
    // The pattern also accepts an empty text, so the operator can clear the field before typing a
    // new number. The edit is the validator's parent and deletes it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(digits == 4 ? 48 : 32);
    return e;
}

QToolButton* Arrow(QWidget* parent, const QString& name, Qt::ArrowType type)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(type);
    b->setFixedSize(18, 12);
    // Holding the button down repeats its clicked signal, so the month or year keeps stepping
    // until release.
    b->setAutoRepeat(true);
    return b;
}

// The red frame round the current day: only its border is painted, so the
// day's number shows through whatever style sheet the skin puts on frames.
class DayBox : public QWidget {
public:
    explicit DayBox(QWidget* parent) : QWidget(parent)
    {
        // The box lies on top of the current day's button, so the mouse has to pass through it.
        // Otherwise clicks and double clicks on that day would never reach the cell.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    bool event(QEvent* e) override
    {
        const bool handled = QWidget::event(e);
        // Polishing under a style sheet can switch the styled background on, so it is cleared
        // after the base class has handled the event. Clearing it earlier could be undone by the
        // polish itself, and a painted background would cover the day's number.
        if (e->type() == QEvent::Polish)
            setAttribute(Qt::WA_StyledBackground, false);
        return handled;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 pixels wide is centred on its path, so the rectangle is drawn 1 pixel inside the
        // widget. On the outer edge half of the line would be clipped.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// Double clicks on day cells confirm the dialog.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), onDoubleClick_(std::move(onDoubleClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto* w = qobject_cast<QWidget*>(watched);
            // Cells without a day are disabled, so a double click on them does not confirm
            // anything.
            if (w && w->isEnabled()) {
                onDoubleClick_();
                // The first click of the pair has already run the button's clicked signal and
                // chosen the day, so only the confirmation is left. Consuming the event keeps the
                // button from treating the second press as another click.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onDoubleClick_;
};

} // namespace

TTFormCalendar::TTFormCalendar(int date, bool hijri, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormCalendar"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The state needs its date before showState fills the controls at the end of the constructor.
    state_.start(date, hijri);

    kind_ = new Tx11GroupBox(this);
    kind_->setObjectName(QStringLiteral("G"));
    kind_->setCaptions(QStringLiteral(" نوع التقويم "), QStringLiteral(" Calendar type "));
    gregorianItem_ = new Tx11RadioButton(kind_);
    gregorianItem_->setObjectName(QStringLiteral("GGregorian"));
    gregorianItem_->setCaptions(QStringLiteral("ميلادي"), QStringLiteral("Gregorian"));
    hijriItem_ = new Tx11RadioButton(kind_);
    hijriItem_->setObjectName(QStringLiteral("GHijri"));
    hijriItem_->setCaptions(QStringLiteral("هجري"), QStringLiteral("Hijri"));
    auto* kindLayout = new QHBoxLayout(kind_);
    kindLayout->addWidget(gregorianItem_);
    kindLayout->addWidget(hijriItem_);
    kindLayout->setContentsMargins(8, 2, 8, 2);

    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    buildCells(grid);

    // The box belongs to no layout. It is created after the cells and placeBox moves it over one
    // of them.
    box_ = new DayBox(this);
    box_->setObjectName(QStringLiteral("Box"));

    barCaption_ = new QLabel(this);
    barCaption_->setObjectName(QStringLiteral("ToolBarCaption"));
    barCaption_->setAlignment(Qt::AlignCenter);
    QFont bold = barCaption_->font();
    bold.setBold(true);
    barCaption_->setFont(bold);

    edtDay_ = DigitsEdit(this, "edtDay", 2);
    edtMonth_ = DigitsEdit(this, "edtMonth", 2);
    edtYear_ = DigitsEdit(this, "edtYear", 4);
    monthUp_ = Arrow(this, QStringLiteral("udMonthUp"), Qt::UpArrow);
    monthDown_ = Arrow(this, QStringLiteral("udMonthDown"), Qt::DownArrow);
    yearUp_ = Arrow(this, QStringLiteral("udYearUp"), Qt::UpArrow);
    yearDown_ = Arrow(this, QStringLiteral("udYearDown"), Qt::DownArrow);

    btnOk_ = new Tx11BitBtn(this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setCaptions(QStringLiteral("موافق"), QStringLiteral("Ok"));
    btnOk_->setHint_a(QStringLiteral("[Enter]"));
    btnOk_->setHint_e(QStringLiteral("[Enter]"));
    btnOk_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Return));
    btnCancel_ = new Tx11BitBtn(this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setCaptions(QStringLiteral("إلغاء"), QStringLiteral("Cancel"));
    btnCancel_->setHint_a(QStringLiteral("[Esc]"));
    btnCancel_->setHint_e(QStringLiteral("[Esc]"));
    btnCancel_->setHotKey(VirtualKeyOfQtKey(Qt::Key_Escape));

    // The small layout has no parent here; addLayout hands it over to the row of fields.
    auto arrows = [this](QToolButton* up, QToolButton* down) {
        auto* v = new QVBoxLayout;
        v->setSpacing(0);
        v->addWidget(up);
        v->addWidget(down);
        return v;
    };
    auto* fields = new QHBoxLayout;
    fields->setSpacing(2);
    fields->addWidget(edtDay_);
    fields->addWidget(edtMonth_);
    fields->addLayout(arrows(monthUp_, monthDown_));
    fields->addWidget(edtYear_);
    fields->addLayout(arrows(yearUp_, yearDown_));
    fields->addStretch();
    fields->addWidget(btnOk_);
    fields->addWidget(btnCancel_);

    auto* toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setFrameShape(QFrame::StyledPanel);
    auto* barLayout = new QVBoxLayout(toolBar);
    barLayout->setContentsMargins(4, 2, 4, 4);
    barLayout->setSpacing(2);
    barLayout->addWidget(barCaption_);
    barLayout->addLayout(fields);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(kind_);
    layout->addLayout(grid);
    layout->addWidget(toolBar);

    const QString where = QStringLiteral("Calendar");
    // The clicked signal comes from the operator and not from setChecked, so showState can set
    // both radio buttons without calling kindClicked again.
    connect(gregorianItem_, &QRadioButton::clicked, this, GuardedSlot(where, [this] { kindClicked(false); }));
    connect(hijriItem_, &QRadioButton::clicked, this, GuardedSlot(where, [this] { kindClicked(true); }));
    connect(monthUp_, &QToolButton::clicked, this, GuardedSlot(where, [this] {
        // A refused step, such as one month back from January 1911, leaves the state unchanged, so
        // there is nothing to redraw.
        if (state_.stepMonths(1))
            showState();
    }));
    connect(monthDown_, &QToolButton::clicked, this, GuardedSlot(where, [this] {
        if (state_.stepMonths(-1))
            showState();
    }));
    connect(yearUp_, &QToolButton::clicked, this, GuardedSlot(where, [this] {
        if (state_.stepYears(1))
            showState();
    }));
    connect(yearDown_, &QToolButton::clicked, this, GuardedSlot(where, [this] {
        if (state_.stepYears(-1))
            showState();
    }));
    // The textEdited signal is not sent for setText, so the handlers may rewrite their own edit,
    // and showState may fill all three, without starting another round.
    connect(edtDay_, &QLineEdit::textEdited, this, GuardedSlot(where, [this] { dayEdited(); }));
    connect(edtMonth_, &QLineEdit::textEdited, this, GuardedSlot(where, [this] { monthEdited(); }));
    connect(edtYear_, &QLineEdit::textEdited, this, GuardedSlot(where, [this] { yearEdited(); }));
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(where, [this] { okClicked(); }));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("التقويم"));
    fx_->SetCaption_e(QStringLiteral("Calendar"));
    fx_->SetBeforeOpen([this](QWidget*, bool&) { ApplyFormStyle(this, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());
    showState();
    // The size is fixed last, when captions, language and the first month are in place and
    // sizeHint can take them into account.
    setFixedSize(sizeHint().expandedTo(QSize(300, 320)));
}

void TTFormCalendar::buildCells(QGridLayout* grid)
{
    // One filter serves all 42 cells. The lambda looks up btnOk_ only when a double click arrives,
    // because the button is created after this method has run.
    auto* doubleClicks = new DoubleClickFilter(this, [this] { btnOk_->click(); });
    for (int row = 0; row < 7; ++row) {
        auto* label = new Tx11Label(this);
        label->setObjectName(QStringLiteral("LD%1").arg(row + 1));
        label->setCaptions(QString::fromUtf8(kDayNames[row][0]), QString::fromUtf8(kDayNames[row][1]));
        grid->addWidget(label, row, 0);
    }
    cells_.resize(CalendarState::kCells);
    for (int week = 1; week <= 6; ++week) {
        for (int weekday = 1; weekday <= 7; ++weekday) {
            // Week 2, weekday 3 (Monday) gives 1 * 7 + 2 = cell 9. Cell() repeats this formula and
            // the state numbers its cells the same way, so the three have to change together.
            const int cell = (week - 1) * 7 + (weekday - 1);
            auto* b = new QToolButton(this);
            b->setObjectName(QStringLiteral("W%1%2").arg(week).arg(weekday));
            b->setFixedSize(30, 24);
            b->installEventFilter(doubleClicks);
            connect(b, &QToolButton::clicked, this,
                    GuardedSlot(QStringLiteral("Calendar"), [this, cell] { cellClicked(cell); }));
            // Column 0 holds the day names, so week 1 starts in column 1, while the rows count
            // from 0.
            grid->addWidget(b, weekday - 1, week);
            cells_[cell] = b;
        }
    }
}

QToolButton* TTFormCalendar::Cell(int week, int weekday) const
{
    if (week < 1 || week > 6 || weekday < 1 || weekday > 7)
        return nullptr;
    return cells_.value((week - 1) * 7 + (weekday - 1));
}

void TTFormCalendar::showState()
{
    gregorianItem_->setChecked(!state_.hijri());
    hijriItem_->setChecked(state_.hijri());
    edtDay_->setText(QString::number(state_.day()));
    edtMonth_->setText(QString::number(state_.month()));
    edtYear_->setText(QString::number(state_.year()));
    barCaption_->setText(state_.captionText());
    drawMonth();
}

void TTFormCalendar::drawMonth()
{
    // All 42 cells are rewritten, since a new month can start on another weekday and leave old
    // numbers behind. The longest case, 31 days starting at cell 6, ends at cell 36 and still
    // fits.
    for (int cell = 0; cell < cells_.size(); ++cell) {
        const int day = state_.dayOfCell(cell);
        QToolButton* b = cells_[cell];
        b->setText(day ? QString::number(day) : QString());
        b->setEnabled(day != 0);
        b->setAutoRaise(day == 0);
    }
    placeBox();
}

void TTFormCalendar::placeBox()
{
    // An index outside the vector yields a null pointer, and the box is then hidden.
    QToolButton* current = cells_.value(state_.cellOfCurrentDay());
    if (!current)
        return box_->hide();
    // The cells and the box are both children of the dialog, so the cell's geometry can be used
    // directly. The extra pixel on each side sets the frame just round the button.
    box_->setGeometry(current->geometry().adjusted(-1, -1, 1, 1));
    box_->show();
    box_->raise();
}

void TTFormCalendar::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layout moves the cells when the dialog is resized, but not the box, so it has to be
    // placed again.
    placeBox();
}

void TTFormCalendar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The layout may not have given the cells their final places before the dialog is shown, so
    // the position set in the constructor is not enough.
    placeBox();
}

void TTFormCalendar::cellClicked(int cell)
{
    // An empty cell gives day 0, which chooseDay ignores.
    state_.chooseDay(state_.dayOfCell(cell));
    showState();
}

void TTFormCalendar::kindClicked(bool hijri)
{
    state_.setHijri(hijri);
    showState();
}

void TTFormCalendar::dayEdited()
{
    const CalendarState::Typed t = state_.typeDay(WithAsciiDigits(edtDay_->text()));
    // The text is set only when it differs, because setText moves the cursor to the end even if
    // nothing changes. A typed 45 becomes 1 here. A valid day stays in the edit and reaches the
    // state only on OK.
    if (t.text != edtDay_->text())
        edtDay_->setText(t.text);
    if (t.complete)
        edtMonth_->setFocus();
}

void TTFormCalendar::monthEdited()
{
    const CalendarState::Typed t = state_.typeMonth(WithAsciiDigits(edtMonth_->text()));
    if (t.text != edtMonth_->text())
        edtMonth_->setText(t.text);
    // A refused month can come back as one digit: typing 13 while the state holds month 5 leaves 5
    // in the edit. The date has not changed then, so the redraw is skipped.
    if (edtMonth_->text().size() < 2)
        return;
    barCaption_->setText(state_.captionText());
    drawMonth();
    if (t.complete)
        edtYear_->setFocus();
}

void TTFormCalendar::yearEdited()
{
    const CalendarState::Typed t = state_.typeYear(WithAsciiDigits(edtYear_->text()));
    if (t.text != edtYear_->text())
        edtYear_->setText(t.text);
    // Up to the third digit the state still holds the old year, so the grid and caption stay as
    // they are.
    if (edtYear_->text().size() < 4)
        return;
    barCaption_->setText(state_.captionText());
    drawMonth();
}

void TTFormCalendar::okClicked()
{
    // This also takes in what the typing handlers leave alone, such as a month typed as the single
    // digit 5.
    state_.confirm(WithAsciiDigits(edtDay_->text()), WithAsciiDigits(edtMonth_->text()),
                   WithAsciiDigits(edtYear_->text()));
    accept();
}

bool PickDate(int& date, bool hijri)
{
    TTFormCalendar form(date, hijri, QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    // The argument is written only after OK. If the operator switched to the other calendar in the
    // dialog, the date is converted back to the one asked for.
    date = CalendarState::inCalendar(form.Date(), hijri);
    return true;
}

} // namespace prismara
