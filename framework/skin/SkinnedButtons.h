#pragma once
#include "framework/controls/ButtonParts.h"
#include "framework/controls/db/Tx11DbButtons.h"

#include <QPushButton>
#include <QToolButton>

namespace prismara {

// Skin section names the sheets select on (dynamic property "skinSection").
inline constexpr const char* kSkinSectionProperty = "skinSection";
inline constexpr const char* kHugeButtonSection = "BUTTON_HUGE";

// The skinned buttons: the framework's bilingual caption, font and hint
// pairs and form-wide hot key on buttons that the skin's style sheet paints.
// Their looks come from the sheet by class name and skin section.

// Flat button with a glyph beside its caption.
class TsSpeedButtonMod : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
public:
    explicit TsSpeedButtonMod(QWidget* parent = nullptr);
    PRISMARA_BUTTON_MEMBERS(m_parts)

    void setGlyph(const QPixmap& glyph);
    QPixmap glyph() const { return m_glyph; }

private:
    Tx11ButtonParts m_parts;
    QPixmap m_glyph;
};

// Push button with a glyph.
class TsBitBtnMod : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
public:
    explicit TsBitBtnMod(QWidget* parent = nullptr);
    PRISMARA_BUTTON_MEMBERS(m_parts)

    void setGlyph(const QPixmap& glyph);

private:
    Tx11ButtonParts m_parts;
};

// Large push button in the skin section "BUTTON_HUGE".
class TsButtonMod : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString _Hint_a READ Hint_a WRITE setHint_a)
    Q_PROPERTY(QString _Hint_e READ Hint_e WRITE setHint_e)
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
public:
    explicit TsButtonMod(QWidget* parent = nullptr);
    PRISMARA_BUTTON_MEMBERS(m_parts)

    QString skinSection() const { return property(kSkinSectionProperty).toString(); }
    void setSkinSection(const QString& section);

private:
    Tx11ButtonParts m_parts;
};

// Data-action versions: a click runs the action on the data source, the
// button is enabled by its rule, and a failed action is reported.
class TsDBSpeedButtonMod : public TsSpeedButtonMod {
    Q_OBJECT
    Q_PROPERTY(int _DataAction READ DataAction WRITE setDataAction)
    Q_PROPERTY(int _EnabledWhen READ EnabledWhen WRITE setEnabledWhen)
    Q_PROPERTY(bool _ApplyUpdates READ ApplyUpdates WRITE setApplyUpdates)
public:
    explicit TsDBSpeedButtonMod(QWidget* parent = nullptr);
    PRISMARA_DATA_ACTION_MEMBERS(m_action)

private:
    Tx11DataAction* m_action;
};

class TsDBButtonMod : public TsButtonMod {
    Q_OBJECT
    Q_PROPERTY(int _DataAction READ DataAction WRITE setDataAction)
    Q_PROPERTY(int _EnabledWhen READ EnabledWhen WRITE setEnabledWhen)
    Q_PROPERTY(bool _ApplyUpdates READ ApplyUpdates WRITE setApplyUpdates)
public:
    explicit TsDBButtonMod(QWidget* parent = nullptr);
    PRISMARA_DATA_ACTION_MEMBERS(m_action)

private:
    Tx11DataAction* m_action;
};

} // namespace prismara
