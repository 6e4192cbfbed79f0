/*
 * Puts a skinned button in the place of each older framework button under a form, while the old
 * one stays alive, hidden, and goes on doing the work. The new button takes over the name,
 * captions, geometry and hot key, then the layout slot, and only then is the old one retired.
 * Clicks run from the new button to the old one's click(), and enabled changes run back through
 * EnabledMirror. Both are marked with kReplacedProperty, so a second pass over the same form
 * leaves them alone.
 */
#include "framework/skin/ButtonReplacement.h"

#include "framework/controls/InnerPart.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/skin/ButtonGlyphs.h"
#include "framework/skin/Restyle.h"
#include "framework/skin/SkinnedButtons.h"
#include "framework/skin/ThemeSettings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPixmap>
#include <QToolButton>

#include <exception>

namespace prismara {

namespace {

// Replaced classes in the order they are tried: the data-aware ones derive
// from plain ones, so they come first.
struct ReplacedClass {
    // Spelled with its namespace, because inherits() compares it with the class name in the
    // meta-object.
    const char* className;
    // For the speed button replacement, lets the data action choose the glyph and keeps the old
    // font's family and size.
    bool dataAware;
};
constexpr ReplacedClass kReplaced[] = {
    {"prismara::Tx11dbSpeedButton", true}, {"prismara::Tx11dbIconButton", true},
    {"prismara::Tx11dbBitBtn", true},      {"prismara::Tx60DBBitBtn", true},
    {"prismara::Tx11SpeedButton", false},  {"prismara::Tx60BitBtn", false},
    {"prismara::Tx11BitBtn", false},       {"prismara::Tx60ColorButton", false},
};

constexpr int kActionEdit = 4;
constexpr int kActionApplyUpdates = 12;

// The first match wins, and a class derived from a listed one matches too. Null means the button
// is left as it is.
const ReplacedClass* replacedClassOf(const QObject& o)
{
    for (const ReplacedClass& c : kReplaced)
        if (o.inherits(c.className))
            return &c;
    return nullptr;
}

// The picture an old button shows, for a replacement without a glyph file.
QPixmap oldPicture(const QAbstractButton& old)
{
    QIcon icon = old.icon();
    // A declared _IconEnabled takes precedence over the ordinary icon, even when it is null.
    if (old.metaObject()->indexOfProperty("_IconEnabled") >= 0)
        icon = old.property("_IconEnabled").value<QIcon>();
    if (icon.isNull())
        return {};
    const QSize size = old.iconSize().isValid() ? old.iconSize() : QSize(16, 16);
    return icon.pixmap(size);
}

// The replacement acts through the old button (its click handlers, its data
// action), so it follows the old one's enabled state, which a data-aware
// button takes from its dataset.
class EnabledMirror : public QObject {
public:
    // Owned by the new button, so the reference to it stays valid and the filter goes away with
    // it.
    EnabledMirror(QWidget& fresh, QAbstractButton& old) : QObject(&fresh), m_fresh(fresh)
    {
        old.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends this event after the state has changed, so isEnabled() already gives the new
        // value. That value also reflects a disabled parent.
        if (event->type() == QEvent::EnabledChange)
            m_fresh.setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        // The event is only observed; the old button still has to handle it.
        return false;
    }

private:
    QWidget& m_fresh;
};

// A template because it needs setters such as setCaption_a that QAbstractButton lacks. It must run
// before retire(), which hides the old button and clears the hot key that are both read here.
template <typename Skinned>
void takeCommonValues(Skinned& fresh, QAbstractButton& old, const QString& name, const QString& captionA,
                      const QString& captionE)
{
    fresh.setObjectName(name);
    fresh.setLayoutDirection(QGuiApplication::layoutDirection());
    fresh.setGeometry(old.geometry());
    fresh.setSizePolicy(old.sizePolicy());
    fresh.setMinimumSize(old.minimumSize());
    fresh.setMaximumSize(old.maximumSize());
    // isVisible() would be false for every button of a form not yet shown, and the replacements
    // would then stay hidden. isHidden() tells only whether the button itself was hidden.
    fresh.setVisible(!old.isHidden());
    // Sets the starting state; the mirror reports only later changes.
    fresh.setEnabled(old.isEnabled());
    fresh.setToolTip(QString());
    fresh.setCaption_a(captionA);
    fresh.setCaption_e(captionE);
    fresh.setText(LangText(captionA, captionE));
    fresh.setHotKey(old.property("_HotKey").toInt());
    // Both classes must declare Tag, as setProperty would otherwise create a dynamic property on
    // the new button.
    if (old.metaObject()->indexOfProperty("Tag") >= 0 && fresh.metaObject()->indexOfProperty("Tag") >= 0)
        fresh.setProperty("Tag", old.property("Tag"));
    // The form's code keeps working with the new button.
    QObject::connect(&fresh, &QAbstractButton::clicked, &old, &QAbstractButton::click);
    new EnabledMirror(fresh, old);
}

void putInPlace(QWidget& fresh, QAbstractButton& old)
{
    if (QWidget* parent = old.parentWidget()) {
        if (QLayout* layout = parent->layout()) {
            // replaceWidget hands the old layout item to the caller, who must delete it; the old
            // button itself is not deleted with it. Without a layout, the geometry copied earlier
            // is what places the new button.
            if (QLayoutItem* item = layout->replaceWidget(&old, &fresh))
                delete item;
        }
    }
}

void retire(QAbstractButton& old)
{
    old.setProperty(kReplacedProperty, true);
    // Hidden rather than deleted, because the form's handlers are attached to it and click() works
    // on a hidden button as long as it is enabled.
    old.hide();
    // Hidden, it must not answer its hot key any more.
    if (old.metaObject()->indexOfProperty("_HotKey") >= 0)
        old.setProperty("_HotKey", 0);
}

QWidget* replaceOne(QAbstractButton& old, const ReplacedClass& kind, const RestyleContext& ctx)
{
    const QString name = old.objectName();
    const QString captionA = old.property("_Caption_a").toString();
    const QString captionE = old.property("_Caption_e").toString();
    // Frees the name for the replacement: btnSave becomes btnSave_1 and the new button is called
    // btnSave, so a lookup by name finds the new one. The glyph search below uses the saved name,
    // without the suffix.
    old.setObjectName(name + QStringLiteral("_1"));
    QWidget* parent = old.parentWidget();
    const bool huge = ctx.theme.UseglassButton;

    QWidget* made = nullptr;
    // This kind takes the old font and the common values only; no glyph or hint is passed to it.
    if (huge) {
        auto* fresh = new TsButtonMod(parent);
        fresh->setFont(old.font());
        takeCommonValues(*fresh, old, name, captionA, captionE);
        made = fresh;
    } else {
        auto* fresh = new TsSpeedButtonMod(parent);
        const QFont font = ctx.theme.buttonFont();
        fresh->setFont(font);
        fresh->setFont_a(font);
        fresh->setFont_e(font);
        takeCommonValues(*fresh, old, name, captionA, captionE);
        if (kind.dataAware) {
            // The data button keeps its designed face and size in the
            // theme's button font.
            QFont shown = font;
            shown.setFamily(old.font().family());
            // pointSizeF() is negative for a font whose size was set in pixels, so the pixel size
            // is copied instead.
            if (old.font().pointSizeF() > 0)
                shown.setPointSizeF(old.font().pointSizeF());
            else
                shown.setPixelSize(old.font().pixelSize());
            fresh->setFont(shown);
        }
        if (kind.dataAware && qstrcmp(kind.className, "prismara::Tx60DBBitBtn") != 0) {
            fresh->setHint_a(old.property("_Hint_a").toString());
            fresh->setHint_e(old.property("_Hint_e").toString());
        }
        // A button without this property yields 0, the user click.
        int action = old.property("_DataAction").toInt();
        if (action == kActionEdit || action == kActionApplyUpdates) {
            // These become user-click buttons: the click reaches the form's
            // handlers through the old button, whose own action is dropped.
            action = 0;
            old.setProperty("_DataAction", 0);
        }
        QString glyph;
        try {
            // A plain button passes false for withAction and is matched by name alone. An
            // exception leaves the path empty, which leads to the old picture below.
            glyph = FindButtonGlyph(name, action, kind.dataAware, ctx.glyphs);
        } catch (const std::exception&) {
        }
        QPixmap picture = glyph.isEmpty() ? QPixmap() : QPixmap(glyph);
        // Also covers a file that exists but cannot be read as an image.
        if (picture.isNull())
            picture = oldPicture(old);
        if (!picture.isNull())
            fresh->setGlyph(picture);
        made = fresh;
    }
    made->setProperty(kReplacedProperty, true);
    putInPlace(*made, old);
    retire(old);
    return made;
}

} // namespace

void ReplaceFrameworkButtons(QWidget& form, const RestyleContext& context)
{
    // The list is taken before the loop, so buttons created during it are not visited.
    const QList<QAbstractButton*> buttons = form.findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->property(kReplacedProperty).toBool() || IsInnerPart(button, &form))
            continue;
        const ReplacedClass* kind = replacedClassOf(*button);
        if (!kind)
            continue;
        // Caught per button, so one failure does not stop the rest. The old button may already be
        // renamed by then, in which case the log shows its name with _1.
        try {
            replaceOne(*button, *kind, context);
        } catch (const std::exception& e) {
            WriteLogLine(QStringLiteral("Error: ") + button->objectName() + QStringLiteral(" Err:")
                         + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace prismara
