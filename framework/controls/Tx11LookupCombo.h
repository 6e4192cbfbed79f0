#pragma once
#include "framework/controls/Bilingual.h"

#include <QComboBox>
#include <QStringList>

namespace prismara {

// Combo for one entry of a short fixed list: the user sees the Arabic or the
// English item names, the form reads and writes a code (`Data`) from the
// parallel `_Values`, and the code survives a language switch. Optionally
// refuses texts that are not items (`_LimitToList`).
class Tx11CustomLookupCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList _Items_a READ Items_a WRITE setItems_a)
    Q_PROPERTY(QStringList _Items_e READ Items_e WRITE setItems_e)
    Q_PROPERTY(QStringList _Values READ Values WRITE setValues)
    Q_PROPERTY(QString Data READ Data WRITE setData)
    Q_PROPERTY(bool _LimitToList READ LimitToList WRITE setLimitToList)
    Q_PROPERTY(int _FixedSize READ FixedSize WRITE setFixedSize)
public:
    explicit Tx11CustomLookupCombo(QWidget* parent = nullptr);

    QStringList Items_a() const { return m_itemsA; }
    QStringList Items_e() const { return m_itemsE; }
    void setItems_a(const QStringList& items);
    void setItems_e(const QStringList& items);
    QStringList Values() const { return m_values; }
    void setValues(const QStringList& values) { m_values = values; }
    // Items and codes together, the usual way forms fill the combo.
    void setEntries(const QStringList& arabic, const QStringList& english,
                    const QStringList& values);

    // The code of the entry shown ("" when none); writing selects the item of
    // that code (letter case ignored) or clears the text.
    QString Data() const;
    void setData(const QString& code);

    bool LimitToList() const { return m_limitToList; }
    void setLimitToList(bool on) { m_limitToList = on; }
    int FixedSize() const { return m_fixedSize; }
    void setFixedSize(int preset);

    // Items, codes and text go; the list is empty afterwards.
    void Clear();

    // Back to the text the combo had when it got the focus (none selected
    // when that was blank); an open list closes.
    virtual void RestoreText();

    // The position of the item whose text equals `text`, letter case ignored.
    int itemIndexOf(const QString& text) const;
    bool isListOpen() const;

signals:
    // The user changed the entry (picked, typed, or cleared with Backspace).
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The shown list follows the direction; the code stays selected.
    void showListOfDirection();
    // Called after the user changed the entry; the data-aware combo writes.
    virtual void userChanged() { emit changed(); }

private:
    void replaceShownItems(const QStringList& items);

    Tx11Bilingual* m_bi;
    QStringList m_itemsA, m_itemsE, m_values;
    bool m_limitToList = false;
    int m_fixedSize = 1;
    QString m_entryText;
};

class Tx11FixedDropList : public Tx11CustomLookupCombo {
    Q_OBJECT
public:
    using Tx11CustomLookupCombo::Tx11CustomLookupCombo;
};

} // namespace prismara
