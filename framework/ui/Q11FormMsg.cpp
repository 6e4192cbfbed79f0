/*
 * Builds and sizes a message box made of a picture, a wrapped message and a centred row of four
 * buttons. The constructor creates the parts, then switches captions, direction and weight for an
 * Arabic interface, and only then measures the text, since the size depends on the final font.
 * UseButtons comes after construction; until it runs, no button has been hidden. The buttons and
 * reject() all end the dialog through done() with one of the kResult codes.
 */
#include "framework/ui/Q11FormMsg.h"

#include "framework/core/Language.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace prismara {

namespace {

// The heights add up to the designed box: 34 for the toolbar, 2 * 4 for the panel margins and 64
// for the picture make 106.
constexpr int kToolbarHeight = 34;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 32;
constexpr int kPanelMarginX = 8;
constexpr int kPanelMarginY = 4;
constexpr int kInfoMarginX = 8;
// Width of the message label in the designed box: the panel minus its
// margins, the picture and the label's own margins.
constexpr int kDesignedInfoWidth =
    TQ11FormMsg::kDesignedWidth - 2 * kPanelMarginX - TQ11FormMsg::kPictureSize - 2 * kInfoMarginX;

QStyle::StandardPixmap PictureOf(TQ11FormMsg::Kind kind)
{
    switch (kind) {
    case TQ11FormMsg::Question: return QStyle::SP_MessageBoxQuestion;
    case TQ11FormMsg::Error: return QStyle::SP_MessageBoxCritical;
    case TQ11FormMsg::Information: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// The parent owns the button. The size is fixed, so a translated caption does not widen the row.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    return button;
}

// Takes the full screen geometry, task bars included, and falls back to 1024 by 768 when there is
// no primary screen.
QRect PrimaryScreenRect()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return QRect(0, 0, 1024, 768);
}

} // namespace

TQ11FormMsg::TQ11FormMsg(QWidget* owner, Kind kind, const QString& text)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , kind_(kind)
{
    setObjectName(QStringLiteral("Q11FormMsg"));
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSize(8);
    setFont(formFont);
    buildParts();

    const bool arabic = IsArabicUi();
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    if (arabic) {
        btnOk_->setText(QStringLiteral("موافق"));
        btnCancel_->setText(QStringLiteral("إهمال"));
        btnYes_->setText(QStringLiteral("نعم"));
        btnNo_->setText(QStringLiteral("لا"));
        // Bold has to be set before fitToText, which measures with the label's current font; set
        // later, the text would outgrow the measured size.
        QFont bold = info_->font();
        bold.setBold(true);
        info_->setFont(bold);
    }
    info_->setText(text);
    fitToText(text);
}

void TQ11FormMsg::buildParts()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("P1"));
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(kPanelMarginX, kPanelMarginY, kPanelMarginX, kPanelMarginY);
    panelLayout->setSpacing(0);

    picture_ = new QLabel(panel);
    picture_->setObjectName(QStringLiteral("Picture"));
    picture_->setFixedWidth(kPictureSize);
    picture_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture_->setPixmap(style()->standardIcon(PictureOf(kind_)).pixmap(kPictureSize, kPictureSize));
    panelLayout->addWidget(picture_);

    info_ = new QLabel(panel);
    info_->setObjectName(QStringLiteral("Info"));
    QFont infoFont(QStringLiteral("Arial"));
    infoFont.setPixelSize(16);
    info_->setFont(infoFont);
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    info_->setContentsMargins(kInfoMarginX, 0, kInfoMarginX, 0);
    // Plain text shows the message as passed and matches the measure in fitToText, which knows no
    // markup either.
    info_->setTextFormat(Qt::PlainText);
    panelLayout->addWidget(info_, 1);
    root->addWidget(panel, 1);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setFixedHeight(kToolbarHeight);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(2, 1, 2, 1);
    bar->setSpacing(2);
    btnOk_ = MakeButton(toolbar_, QStringLiteral("BtnOk"), QStringLiteral("Ok"));
    btnCancel_ = MakeButton(toolbar_, QStringLiteral("BtnCancel"), QStringLiteral("Cancel"));
    btnYes_ = MakeButton(toolbar_, QStringLiteral("BtnYes"), QStringLiteral("Yes"));
    btnNo_ = MakeButton(toolbar_, QStringLiteral("BtnNo"), QStringLiteral("No"));
    bar->addStretch(1);
    for (QPushButton* button : {btnOk_, btnCancel_, btnYes_, btnNo_})
        bar->addWidget(button);
    bar->addStretch(1);
    root->addWidget(toolbar_);

    connect(btnOk_, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(btnYes_, &QPushButton::clicked, this, [this] { done(kResultOk); });
    // buttons_ is read at the click, not when connecting, so the latest UseButtons call counts: No
    // gives 3 beside Cancel and 2 otherwise.
    connect(btnNo_, &QPushButton::clicked, this, [this] { done(buttons_ == YesNoCancel ? kResultNo : kResultCancel); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { done(kResultCancel); });
}

// The box is as wide as the wrapped text (at most two thirds of the screen)
// and grows in height only when the text needs more than the picture's height.
void TQ11FormMsg::fitToText(const QString& text)
{
    const QRect screen = PrimaryScreenRect();
    const QFontMetrics metrics(info_->font());
    int flags = Qt::TextWordWrap | Qt::TextExpandTabs;
    if (layoutDirection() == Qt::RightToLeft)
        flags |= Qt::TextForceRightToLeft;
    // One pixel of slack keeps rounding from wrapping the label differently
    // from this measure.
    const QRect measured = metrics.boundingRect(QRect(0, 0, screen.width() / 3 * 2, kPictureSize), flags, text);
    const int textWidth = measured.width() + 1;

    // Four buttons at most; never narrower than the buttons that show.
    const int minWidth = 2 * kButtonWidth + 2 + 4;
    // Everything but the message text takes 348 - 252 = 96 pixels, so text measured 200 wide gives
    // 96 + 201 = 297.
    const int width = std::max(kDesignedWidth - kDesignedInfoWidth + textWidth, minWidth);
    // The designed 106 leaves 42 around the picture's 64; text 100 high gives 42 + 100 = 142.
    int height = kDesignedHeight;
    if (measured.height() > kPictureSize)
        height = kDesignedHeight - kPictureSize + measured.height();
    setFixedSize(width, height);
    // Centred across, but with only a third of the free height above: on a 1024 by 768 screen a
    // 297 by 142 box goes to (363, 208).
    move(screen.x() + (screen.width() - width) / 2, screen.y() + (screen.height() - height) / 3);
}

void TQ11FormMsg::UseButtons(Buttons buttons, bool defaultYes)
{
    buttons_ = buttons;
    const bool yesNo = buttons == YesNo || buttons == YesNoCancel;
    btnOk_->setVisible(!yesNo);
    btnCancel_->setVisible(buttons == YesNoCancel);
    if (buttons == YesNoCancel) { // Cancel comes last
        auto* bar = static_cast<QHBoxLayout*>(toolbar_->layout());
        // Cancel is removed first, so that No's index is taken without it; it then lands between
        // No and the closing stretch, on a repeated call as well. The button stays a child of the
        // toolbar throughout.
        bar->removeWidget(btnCancel_);
        bar->insertWidget(bar->indexOf(btnNo_) + 1, btnCancel_);
    }
    btnYes_->setVisible(yesNo);
    btnNo_->setVisible(yesNo);
    QPushButton* preferred = !yesNo ? btnOk_ : (defaultYes ? btnYes_ : btnNo_);
    for (QPushButton* button : {btnOk_, btnCancel_, btnYes_, btnNo_})
        button->setDefault(button == preferred);
    preferred->setFocus();
}

QString TQ11FormMsg::text() const
{
    return info_->text();
}

// Escape and a close request on the visible dialog come here. QDialog's own version would end with
// 0, which is none of the kResult codes.
void TQ11FormMsg::reject()
{
    done(kResultCancel);
}

} // namespace prismara
