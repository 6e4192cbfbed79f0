/*
 * Implements a check box painted by hand, and a radio button and a group box that leave the
 * painting to Qt. Each gives a Tx11Bilingual a set of callbacks: the check box answers them by
 * repainting from the current caption and font, the others by setting Qt's own text or title. In
 * the check box and the radio button, a Tx11ControlLink makes another widget's enabled state
 * follow the checked state. The check box pictures are drawn on first use and then shared through
 * a cache.
 */
#include "framework/controls/Tx11CheckBoxes.h"

#include "framework/controls/FocusMoves.h"
#include "framework/controls/FontMap.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace prismara {

namespace {

constexpr int kPicture = 16;
// Measured from the widget's edge, so 4 pixels stay free between the 16-pixel picture and the
// text.
constexpr int kTextGap = 20;

// The four picture sets, drawn once: a square box with a tick, a round box
// with a dot, a sunken box with a cross, and a flat switch.
QPixmap DrawCheckPicture(TxCheckBoxStyles style, bool checked)
{
    QPixmap pm(kPicture, kPicture);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 128);
    // The half-pixel offsets keep the outline sharp under antialiasing: a one-pixel pen centred on
    // 1.5 covers exactly the pixel from 1 to 2.
    const QRectF box(1.5, 1.5, 13, 13);
    switch (style) {
    case cbsStyle_1:
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (checked) {
            p.setPen(QPen(navy, 2));
            QPainterPath tick;
            tick.moveTo(4, 8);
            tick.lineTo(7, 11);
            tick.lineTo(12, 4.5);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        break;
    case cbsStyle_2:
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(box);
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0x80, 0));
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        }
        break;
    case cbsStyle_3:
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(box);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 13.5));
        if (checked) {
            p.setPen(QPen(QColor(0xB0, 0, 0), 2));
            p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        }
        break;
    case cbsStyle_4:
        p.setPen(Qt::NoPen);
        p.setBrush(checked ? QColor(0x20, 0x90, 0x30) : QColor(0xA0, 0xA0, 0xA0));
        p.drawRoundedRect(QRectF(0.5, 3.5, 15, 9), 4.5, 4.5);
        p.setBrush(Qt::white);
        // The knob is 7 wide and slides within the track from 0.5 to 15.5: it covers 8 to 15 when
        // on and 1.5 to 8.5 when off.
        p.drawEllipse(QRectF(checked ? 8 : 1.5, 4.5, 7, 7));
        break;
    }
    return pm;
}

} // namespace

QString CheckBoxPictureName(TxCheckBoxStyles style, bool checked)
{
    // Names count styles from 1, so a style of value 0 gives CheckBox1_ON when checked.
    return QStringLiteral("CheckBox%1%2").arg(int(style) + 1).arg(checked ? "_ON" : "_OFF");
}

QPixmap CheckBoxPicture(TxCheckBoxStyles style, bool checked)
{
    // Shared by all check boxes. QPixmap needs a running GUI application, so this must be called
    // after that exists and from its thread.
    static QHash<QString, QPixmap> cache;
    const QString name = CheckBoxPictureName(style, checked);
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, DrawCheckPicture(style, checked));
    return *it;
}

// ---- enabling link

Tx11ControlLink::Tx11ControlLink(QAbstractButton* owner) : m_owner(owner)
{
    // With the button as context object, Qt drops the connection when the button is destroyed. The
    // lambda captures the link's own address, so the link must not be moved or copied to another
    // place.
    QObject::connect(owner, &QAbstractButton::toggled, owner, [this](bool on) { follow(on); });
}

void Tx11ControlLink::setControl(QWidget* control)
{
    m_control = control;
    // Applied at once, because toggled reports only later changes. Passing null ends the link and
    // leaves the former control in its last state.
    follow(m_owner->isChecked());
}

void Tx11ControlLink::follow(bool checked)
{
    if (m_control)
        m_control->setEnabled(checked);
}

// ---- Tx11CheckBox

Tx11CheckBox::Tx11CheckBox(QWidget* parent)
    : QAbstractButton(parent), m_link(this), m_textColor(WinColor(0x800000))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setFont(MappedFont("Tahoma", 8));
    Tx11Bilingual::Access access;
    access.setCaption = [this](const QString&) { update(); }; // painted from the pair
    access.setFont = [this](const QFont&) { update(); };
    access.afterSwap = [this](bool) {
        // The two captions can differ in width, so layouts have to ask for the size hint again.
        updateGeometry();
        update();
    };
    m_bi = new Tx11Bilingual(this, access);
    resize(100, 16);
}

QRect Tx11CheckBox::pictureRect() const
{
    const int y = 0;
    // In a box 100 wide, the picture starts at x 84 in a right-to-left form and at 0 otherwise.
    return IsRightToLeft(this) ? QRect(width() - kPicture, y, kPicture, kPicture)
                               : QRect(0, y, kPicture, kPicture);
}

QRect Tx11CheckBox::textRect() const
{
    // Keeps the text clear of the picture: of 100 pixels it gets 0 to 79 right to left, and 20 to
    // 99 otherwise.
    return IsRightToLeft(this) ? rect().adjusted(0, 0, -kTextGap, 0)
                               : rect().adjusted(kTextGap, 0, 0, 0);
}

QSize Tx11CheckBox::sizeHint() const
{
    const QFontMetrics fm(m_bi->currentFont());
    // Measures the caption as a single line: 120 pixels of text ask for 142, and anything up to 78
    // falls to the minimum of 100.
    const int w = fm.horizontalAdvance(m_bi->currentCaption()) + kTextGap + 2;
    return QSize(qMax(w, 100), qMax(16, fm.height()));
}

bool Tx11CheckBox::hitButton(const QPoint& pos) const
{
    // The text and the blank space around it react to a click as well as the picture.
    return rect().contains(pos);
}

void Tx11CheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool rtl = IsRightToLeft(this);
    p.drawPixmap(pictureRect().topLeft(), CheckBoxPicture(m_style, isChecked()));
    // The pair of the direction, blank or not.
    p.setFont(m_bi->currentFont());
    // Absolute: the painter would otherwise mirror the alignment once more.
    int flags = Qt::AlignVCenter | Qt::TextWordWrap | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    DrawStyledText(p, textRect(), flags, m_bi->currentCaption(), m_textColor, m_look, isEnabled(),
                   palette());
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so it is shrunk to stay inside the widget.
        p.drawRect(textRect().adjusted(0, 0, -1, -1));
    }
}

void Tx11CheckBox::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on to the next control rather than acting on the box. Passing false leaves Up
    // and Down to QAbstractButton.
    if (HandleNavigationKey(this, event, false))
        return;
    QAbstractButton::keyPressEvent(event); // Space toggles
}

// ---- Tx11RadioButton

Tx11RadioButton::Tx11RadioButton(QWidget* parent) : QRadioButton(parent), m_link(this)
{
    Tx11Bilingual::Access access;
    access.setCaption = [this](const QString& text) { setText(text); };
    // Unlike most controls, the radio button shows the version of its
    // direction even when that version is blank.
    access.afterSwap = [this](bool) {
        setText(m_bi->currentCaption());
        setFont(m_bi->currentFont());
    };
    m_bi = new Tx11Bilingual(this, access);
}

// ---- Tx11GroupBox

Tx11GroupBox::Tx11GroupBox(QWidget* parent) : QGroupBox(parent)
{
    Tx11Bilingual::Access access;
    // No afterSwap is given, so a blank version is not forced into the title here as it is for the
    // radio button.
    access.setCaption = [this](const QString& text) { setTitle(text); };
    m_bi = new Tx11Bilingual(this, access);
}

} // namespace prismara
