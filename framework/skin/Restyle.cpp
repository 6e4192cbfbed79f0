/*
 * Restyles a form from the theme by running a table of rules over its descendants. ApplyFormStyle
 * reads the settings into the shared SetupData, builds the glyph table, colours the form itself,
 * and then RestyleComponents looks up one row for each component with FormStyleRowOf and calls its
 * treatment. The treatments work through Qt properties where a component publishes them and fall
 * back on the palette or widget calls where it does not. Failures are contained per component, so
 * one bad control does not stop the others. Button replacement, when asked for, comes last.
 */
#include "framework/skin/Restyle.h"

#include "framework/controls/InnerPart.h"
#include "framework/core/Log.h"
#include "framework/grid/DataGridBase.h"
#include "framework/skin/ButtonGlyphs.h"
#include "framework/skin/ButtonReplacement.h"
#include "framework/skin/ThemeSettings.h"
#include "framework/ui/Tx11Form.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <exception>

namespace prismara {

namespace {

// Data actions that have no glyph of their own for a skinned data button.
constexpr int kActionRefresh = 11;
constexpr int kActionApplyUpdates = 12;

bool hasProperty(const QObject& o, const char* name)
{
    // Finds declared properties only, not dynamic ones. Without this test, setProperty on an
    // undeclared name would quietly create a dynamic property that nothing paints from.
    return o.metaObject()->indexOfProperty(name) >= 0;
}

// Sets a published property; a component without it is left alone.
void setPublished(QObject& o, const char* name, const QVariant& value)
{
    if (hasProperty(o, name))
        o.setProperty(name, value);
}

QWidget* widgetOf(QObject& o)
{
    return qobject_cast<QWidget*>(&o);
}

void repaint(QObject& o)
{
    if (QWidget* w = widgetOf(o))
        w->update();
}

void setTextColor(QObject& o, const QColor& color)
{
    if (hasProperty(o, "FontColor")) {
        o.setProperty("FontColor", color);
        return;
    }
    if (QWidget* w = widgetOf(o)) {
        QPalette pal = w->palette();
        // Widgets draw their text with different palette roles, such as ButtonText on buttons and
        // Text in edits, so all three get the colour.
        pal.setColor(QPalette::WindowText, color);
        pal.setColor(QPalette::ButtonText, color);
        pal.setColor(QPalette::Text, color);
        w->setPalette(pal);
    }
}

// Font, _Font_a and _Font_e at once.
void setThreeFonts(QObject& o, const QFont& font)
{
    if (QWidget* w = widgetOf(o))
        w->setFont(font);
    setPublished(o, "_Font_a", font);
    setPublished(o, "_Font_e", font);
}

void setTransparent(QObject& o, bool on)
{
    if (hasProperty(o, "Transparent")) {
        o.setProperty("Transparent", on);
        return;
    }
    // A widget that fills its own background is opaque, hence the negation.
    if (QWidget* w = widgetOf(o))
        w->setAutoFillBackground(!on);
}

void loadGlyph(QObject& o, const QString& path)
{
    if (path.isEmpty())
        return;
    const QPixmap glyph(path);
    if (glyph.isNull())
        return; // an unreadable file keeps the old glyph
    // The lookup needs this exact signature and finds only slots and invokable methods. A button
    // whose setGlyph is neither takes the icon route below.
    if (o.metaObject()->indexOfMethod("setGlyph(QPixmap)") >= 0) {
        QMetaObject::invokeMethod(&o, "setGlyph", Q_ARG(QPixmap, glyph));
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&o)) {
        button->setIcon(QIcon(glyph));
        // The icon size follows the pixmap, since Qt would otherwise scale a larger glyph down to
        // the style's default size.
        button->setIconSize(glyph.size());
    }
}

QFont roundedButtonFont()
{
    QFont font(QStringLiteral("Arial Rounded MT Bold"));
    font.setPointSize(8);
    return font;
}

bool isHeaderPanel(const QObject& o)
{
    // The match is by part of the name in any case, so "pnlFORMCAP1" is a header panel too.
    const QString name = o.objectName();
    return name.contains(QLatin1String("FormCap"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("PFPanel"), Qt::CaseInsensitive);
}

void removePlaceholderCaptions(QObject& o)
{
    // A component without the property yields an empty string here, which does not match, so no
    // dynamic property is created.
    if (o.property("_Caption_a").toString().trimmed() == QStringLiteral("أكتب العنوان"))
        o.setProperty("_Caption_a", QString());
    if (o.property("_Caption_e").toString().trimmed() == QLatin1String("Type the caption"))
        o.setProperty("_Caption_e", QString());
}

void styleSkinnedPanel(QObject& o, bool gradient)
{
    removePlaceholderCaptions(o);
    if (gradient) {
        // Only the untouched pair, white and button face, is replaced; if either colour differs,
        // the form's own choice is kept.
        if (o.property("Color1").value<QColor>() == ColorFromWin(0xFFFFFF)
            && o.property("Color2").value<QColor>() == ColorFromWin(clBtnFace)) {
            o.setProperty("Color1", ColorFromWin(0xFBF0E6));
            o.setProperty("Color2", ColorFromWin(0xFBF0E6));
        }
        setPublished(o, "UseSkinColor", false);
    }
    // From here on only header panels are changed; others keep their height and fonts.
    if (!isHeaderPanel(o))
        return;
    // This only raises a low panel: 28 becomes a fixed 35, while 40 stays as it is.
    if (QWidget* w = widgetOf(o); w && w->height() < 35)
        w->setFixedHeight(35);
    for (const char* name : {"_Font_a", "_Font_e"}) {
        // Only the size changes; family and weight are carried over. If the property is missing,
        // this is a default font that setPublished then drops.
        QFont f = o.property(name).value<QFont>();
        f.setPointSize(14);
        setPublished(o, name, f);
    }
    if (QWidget* w = widgetOf(o)) {
        QFont f = w->font();
        f.setPointSize(14);
        w->setFont(f);
    }
    setTextColor(o, ColorFromWin(0xFFFFFF));
    if (gradient) {
        // These values carry red in the low byte and blue in the high one, so 0xFA0000 is a strong
        // blue, not red. It overrides the pale fill that may have been set above.
        const QColor blue = ColorFromWin(0xFA0000);
        o.setProperty("Color1", blue);
        o.setProperty("Color2", blue);
        SetComponentColor(o, blue);
    }
}

void styleSkinnedGrid(QObject& o)
{
    auto* grid = qobject_cast<DataGridBase*>(&o);
    if (!grid)
        return;
    const QColor light = ColorFromWin(0xF0F0F0);
    grid->setFixedColor(light);
    setPublished(o, "GradientStartColor", ColorFromWin(0xD6D6D6));
    setPublished(o, "GradientEndColor", ColorFromWin(0xFFFFFF));
    for (int i = 0; i < grid->columnCount(); ++i) {
        GridColumn& c = grid->column(i);
        c.setColor(light);
        GridTitle& t = c.title();
        t.setColor(light);
        // The font is fetched, changed and set back so that the title keeps its size and style and
        // only the family changes.
        QFont f = t.font();
        f.setFamily(QStringLiteral("Arial Rounded MT Bold"));
        t.setFont(f);
        t.setFontColor(ColorFromWin(0xFA0000));
        // Follows the application's direction rather than the grid's own.
        if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
            t.setCaption(t.Caption_a());
    }
}

void styleOlderGrid(QObject& o)
{
    // The background is set even if the cast below fails; only the column colours need a real
    // grid.
    SetComponentColor(o, ColorFromWin(0xE1EEDD));
    if (auto* grid = qobject_cast<DataGridBase*>(&o)) {
        for (int i = 0; i < grid->columnCount(); ++i) {
            GridColumn& c = grid->column(i);
            // Columns are striped by index from 0, so the first, third and fifth share one pair of
            // cell and title colours and those between share the other.
            const bool even = i % 2 == 0;
            c.setColor(ColorFromWin(even ? 0xE0E8EC : 0xF0F0F0));
            c.title().setColor(ColorFromWin(even ? 0xB4DCE6 : 0xC8F0FA));
        }
    }
    repaint(o);
}

// Errors of these steps are not worth stopping for; the row goes on.
template <typename Step>
void ignoringErrors(Step step)
{
    // Only std::exception is swallowed; anything else travels on to the handlers in
    // RestyleComponents.
    try {
        step();
    } catch (const std::exception&) {
    }
}

void styleBilingualSpeedButton(QObject& o, const RestyleContext& ctx)
{
    try {
        if (auto* tool = qobject_cast<QToolButton*>(&o))
            tool->setAutoRaise(ctx.theme.Flat);
        setTransparent(o, ctx.theme.Transparent);
        // Glyph and fonts are separate steps, so a failed glyph lookup still leaves the button
        // with the theme's font and colour. Errors in either step are silent; the log line below
        // is for the two settings above.
        ignoringErrors([&] { loadGlyph(o, FindButtonGlyph(o.objectName(), 0, false, ctx.glyphs)); });
        ignoringErrors([&] {
            setThreeFonts(o, ctx.theme.buttonFont());
            setTextColor(o, ctx.theme.buttonFontColor());
        });
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Error: ") + o.objectName() + QStringLiteral(" Err:") + QString::fromUtf8(e.what()));
    }
}

QColor themeColor(TColor c)
{
    return ColorFromWin(c);
}

} // namespace

void SetComponentColor(QObject& component, const QColor& color)
{
    if (hasProperty(component, "Color")) {
        component.setProperty("Color", color);
        return;
    }
    if (QWidget* w = widgetOf(component)) {
        QPalette pal = w->palette();
        // Both roles are set because plain widgets fill with their background role, while edits
        // and lists fill with Base.
        pal.setColor(w->backgroundRole(), color);
        pal.setColor(QPalette::Base, color);
        w->setPalette(pal);
        // Child widgets normally let their parent show through, so without this the new palette
        // colour could stay invisible.
        w->setAutoFillBackground(true);
    }
}

// Rows and the classes they meet here. Our own classes keep their names;
// the toolkit's scroll box is QScrollArea and its plain panel is a plain
// QFrame. Four rows name classes no program here has, so they never match
// and stay only to keep the table's order: the data-aware smooth label
// (our TMyAdvSmoothLabel is not data-aware and is not restyled), the bare
// skinned panel (every skinned panel is a TsPanelMod, met by its own row),
// the navigation bar and the data-aware memo.
const RestyleTable& FormStyleTable()
{
    // Built once at the first call and shared afterwards. Order matters because rows match derived
    // classes too: QScrollArea derives from QFrame, so its row must stay above the QFrame row or
    // scroll areas would stop there uncoloured.
    static const RestyleTable table{
        {"prismara::Tx11Form", nullptr,
         [](QObject& o, const RestyleContext&) {
             // The pass visits descendants only, so this row serves forms embedded in the one
             // being styled, not that form itself.
             if (auto* language = qobject_cast<Tx11Form*>(&o))
                 language->SetLanguage(QGuiApplication::layoutDirection());
         }},
        {"prismara::TDBAdvSmoothLabel", nullptr,
         [](QObject& o, const RestyleContext&) {
             setPublished(o, "ColorStart", ColorFromWin(0x754F00));
             setPublished(o, "ColorEnd", ColorFromWin(0xFFE09F));
             if (QWidget* w = widgetOf(o)) {
                 QFont f = w->font();
                 f.setFamily(QStringLiteral("Tahoma"));
                 w->setFont(f);
             }
             setTextColor(o, ColorFromWin(clWindowText));
         }},
        {"prismara::TsGradientPanelMod", nullptr, [](QObject& o, const RestyleContext&) { styleSkinnedPanel(o, true); }},
        {"prismara::TsDBGridMod", nullptr, [](QObject& o, const RestyleContext&) { styleSkinnedGrid(o); }},
        {"prismara::TsPanelMod", nullptr, [](QObject& o, const RestyleContext&) { styleSkinnedPanel(o, false); }},
        {"prismara::TsPanel", nullptr,
         [](QObject& o, const RestyleContext&) {
             if (QWidget* w = widgetOf(o); w && isHeaderPanel(o) && w->height() < 35)
                 w->setFixedHeight(35);
         }},
        {"prismara::TAdvNavBar", nullptr,
         [](QObject& o, const RestyleContext& ctx) { setPublished(o, "Style", ctx.theme.Style); }},
        {"prismara::TsDBSpeedButtonMod", nullptr,
         [](QObject& o, const RestyleContext& ctx) {
             ignoringErrors([&] {
                 setThreeFonts(o, ctx.theme.buttonFont());
                 // A missing property reads as 0. Actions 11 and 12 are also looked up as 0, while
                 // 10, for instance, goes through unchanged.
                 int action = o.property("_DataAction").toInt();
                 if (action == kActionRefresh || action == kActionApplyUpdates)
                     action = 0;
                 loadGlyph(o, FindButtonGlyph(o.objectName(), action, true, ctx.glyphs));
             });
         }},
        {"prismara::TsDBButtonMod", nullptr,
         [](QObject& o, const RestyleContext&) {
             ignoringErrors([&] {
                 setThreeFonts(o, roundedButtonFont());
                 setTextColor(o, ColorFromWin(0xFF0000));
             });
         }},
        {"prismara::TsButtonMod", nullptr,
         [](QObject& o, const RestyleContext&) {
             ignoringErrors([&] {
                 setThreeFonts(o, roundedButtonFont());
                 setTextColor(o, ColorFromWin(0xFF0000));
             });
         }},
        {"prismara::Tx11SpeedButton", "prismara::Tx11dbSpeedButton", styleBilingualSpeedButton},
        {"prismara::Tx60ColorButton", nullptr,
         [](QObject& o, const RestyleContext& ctx) {
             setPublished(o, "HoverColor", themeColor(ctx.theme.Hovercolor));
             setPublished(o, "BackColor", themeColor(ctx.theme.buttonColors));
             if (QWidget* w = widgetOf(o))
                 w->setFont(ctx.theme.buttonFont());
         }},
        {"QScrollArea", nullptr,
         [](QObject& o, const RestyleContext& ctx) { SetComponentColor(o, themeColor(ctx.theme.MenuBackground)); }},
        {"prismara::Tx60DBGrid", nullptr, [](QObject& o, const RestyleContext&) { styleOlderGrid(o); }},
        {"prismara::Tx11Panel", nullptr,
         [](QObject& o, const RestyleContext& ctx) {
             setPublished(o, "_ColorFrom", themeColor(ctx.theme.FromColor));
             setPublished(o, "_ColorTo", themeColor(ctx.theme.Tocolor));
             SetComponentColor(o, themeColor(ctx.theme.Maincolor));
             setPublished(o, "_GradFill", true);
             repaint(o);
         }},
        {"prismara::Tx11dbText", nullptr,
         [](QObject& o, const RestyleContext&) {
             SetComponentColor(o, ColorFromWin(0xF0F0F0));
             setTransparent(o, false);
             repaint(o);
         }},
        {"prismara::Tx11dbEdit", nullptr,
         [](QObject& o, const RestyleContext&) { SetComponentColor(o, ColorFromWin(0xFFFFFF)); }},
        {"prismara::Tx11Label", nullptr,
         [](QObject& o, const RestyleContext&) {
             SetComponentColor(o, ColorFromWin(0xF9FAF5));
             // Must follow the colour: on a label without a Color property, SetComponentColor has
             // just switched background filling on, and this switches it off again.
             setTransparent(o, true);
             repaint(o);
         }},
        {"prismara::Tx60CheckBox", nullptr,
         [](QObject& o, const RestyleContext&) { SetComponentColor(o, ColorFromWin(0xE3D6C6)); }},
        // A plain panel: Qt's own frame class, not the many classes built on it.
        {"QFrame", nullptr,
         [](QObject& o, const RestyleContext& ctx) {
             // The row also catches subclasses such as QLabel. The exact name test leaves them
             // untouched, and since the first match decides, they do not go on to later rows.
             if (qstrcmp(o.metaObject()->className(), "QFrame") == 0)
                 SetComponentColor(o, themeColor(ctx.theme.Maincolor));
         }},
        {"prismara::Tx11GroupBox", nullptr,
         [](QObject& o, const RestyleContext&) { SetComponentColor(o, ColorFromWin(0xE3D6C6)); }},
        {"prismara::TDBMemo", nullptr,
         [](QObject& o, const RestyleContext&) { SetComponentColor(o, ColorFromWin(0xFFFFFF)); }},
    };
    return table;
}

int FormStyleRowOf(const QObject& component, const RestyleTable& table)
{
    for (int i = 0; i < table.size(); ++i) {
        const RestyleRow& row = table.at(i);
        // inherits compares class names up the whole base chain, so the names in the table need
        // their namespace.
        if (!component.inherits(row.className))
            continue;
        // A component of the excluded class ends the search here, even if a later row would fit
        // it.
        if (row.excludedClass && component.inherits(row.excludedClass))
            return -1; // the row's exception belongs to no row at all
        return i;
    }
    return -1;
}

void RestyleComponents(QWidget& form, const RestyleTable& table, const RestyleContext& context)
{
    // Components made during the pass (none are expected) are not visited.
    // A composite control is styled as one: its inner parts keep their look.
    const QList<QObject*> components = form.findChildren<QObject*>();
    // The list holds plain pointers collected before the first treatment, so a row must not delete
    // components that are still to come.
    for (QObject* component : components) {
        if (IsInnerPart(component, &form))
            continue;
        const int row = FormStyleRowOf(*component, table);
        if (row < 0)
            continue;
        // The try sits inside the loop so that a throwing row costs only its own component.
        try {
            table.at(row).treat(*component, context);
        } catch (const std::exception& e) {
            WriteLogLine(QStringLiteral("Error: ") + component->objectName() + QStringLiteral(" Err:")
                         + QString::fromUtf8(e.what()));
        } catch (...) {
            WriteLogLine(QStringLiteral("Error: ") + component->objectName() + QStringLiteral(" Err:unknown error"));
        }
    }
}

void ApplyFormStyle(QWidget* form, bool replaceButtons)
{
    if (!form)
        return;
    try {
        // Has to come first: the context below only refers to SetupData and the glyph list, and
        // the rows read the theme through it. Both must outlive the pass.
        ReadThemeSettings();
        const TarrButtonImgs glyphs = BuildButtonGlyphTable();
        const RestyleContext context{SetupData, glyphs};
        // The form is not among its own descendants, so the table never reaches it and its
        // background is set here.
        SetComponentColor(*form, ColorFromWin(SetupData.MenuBackground));
        form->setLayoutDirection(QGuiApplication::layoutDirection());
        RestyleComponents(*form, FormStyleTable(), context);
        // Runs after the table, so the replacements are not visited by it and copy from buttons
        // that are already restyled.
        if (replaceButtons)
            ReplaceFrameworkButtons(*form, context);
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("Error: ") + form->objectName() + QStringLiteral(" style Err:")
                     + QString::fromUtf8(e.what()));
    }
}

} // namespace prismara
