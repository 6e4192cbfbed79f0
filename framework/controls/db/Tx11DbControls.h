#pragma once
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/controls/Tx11Edit.h"
#include "framework/controls/Tx11Label.h"
#include "framework/controls/Tx11LookupCombo.h"
#include "framework/controls/db/Tx11FieldLink.h"

namespace prismara {

class Tx11PickerButton;

// Label showing a field's text: `_DataField_a` while right to left,
// `_DataField_e` otherwise (a blank name keeps the field bound before).
class Tx11dbText : public Tx11CustomLabel {
    Q_OBJECT
    Q_PROPERTY(QString _DataField_a READ DataField_a WRITE setDataField_a)
    Q_PROPERTY(QString _DataField_e READ DataField_e WRITE setDataField_e)
public:
    explicit Tx11dbText(QWidget* parent = nullptr);
    Tx11DataSource* DataSource() const { return m_link->dataSource(); }
    void setDataSource(Tx11DataSource* source) { m_link->setDataSource(source); }
    QString DataField_a() const { return m_fieldA; }
    QString DataField_e() const { return m_fieldE; }
    void setDataField_a(const QString& field);
    void setDataField_e(const QString& field);
    QString boundField() const { return m_link->field(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    Tx11FieldLink* m_link;
    QString m_fieldA, m_fieldE;
};

// Edit of one field. The typed text goes into the field when the focus
// leaves, and whenever the source posts (so a Save never loses it). Integer
// and decimal fields get the number filter and check of Tx11Edit.
class Tx11dbEdit : public Tx11Edit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
public:
    explicit Tx11dbEdit(QWidget* parent = nullptr);
    Tx11DataSource* DataSource() const { return m_link->dataSource(); }
    void setDataSource(Tx11DataSource* source) { m_link->setDataSource(source); }
    QString DataField() const { return m_link->field(); }
    void setDataField(const QString& field) { m_link->setField(field); }
    bool isModified() const { return m_modified; }
    // Writes the typed text into the field; false (after the error box) when
    // the field refused it.
    bool updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showField();
    Tx11FieldLink* m_link;
    bool m_modified = false;
    bool m_showing = false;
};

class Tx11dbEditButton : public Tx11dbEdit {
    Q_OBJECT
    Q_PROPERTY(int _HotKey READ HotKey WRITE setHotKey)
public:
    explicit Tx11dbEditButton(QWidget* parent = nullptr);
    QWidget* innerButton() const;
    int HotKey() const;
    void setHotKey(int shortCut);
    virtual void ButtonClick();

signals:
    void _OnButtonClick(QObject* sender);

private:
    Tx11PickerButton* m_picker;
};

// Check box of one field. A Boolean field shows and takes its value; any
// other field is compared with the ";"-separated texts of ValueChecked, then
// ValueUnchecked (letter case ignored), and receives the first of them.
class Tx11dbCheckBox : public Tx11CheckBox {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE setValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE setValueUnchecked)
public:
    explicit Tx11dbCheckBox(QWidget* parent = nullptr);
    Tx11DataSource* DataSource() const { return m_link->dataSource(); }
    void setDataSource(Tx11DataSource* source) { m_link->setDataSource(source); }
    QString DataField() const { return m_link->field(); }
    void setDataField(const QString& field) { m_link->setField(field); }
    QString ValueChecked() const { return m_valueChecked; }
    void setValueChecked(const QString& v) { m_valueChecked = v; showField(); }
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(const QString& v) { m_valueUnchecked = v; showField(); }
    bool Readonly() const { return m_readOnly; }
    void setReadonly(bool on) { m_readOnly = on; }

protected:
    void nextCheckState() override;

private:
    void showField();
    Tx11FieldLink* m_link;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
};

// Lookup combo of one field: the field holds the code of the chosen entry
// (a Boolean field: the codes "-1" for true and "0" for false).
class Tx11dbFixedDropList : public Tx11CustomLookupCombo {
    Q_OBJECT
    Q_PROPERTY(QString _DataField READ DataField WRITE setDataField)
public:
    explicit Tx11dbFixedDropList(QWidget* parent = nullptr);
    Tx11DataSource* DataSource() const { return m_link->dataSource(); }
    void setDataSource(Tx11DataSource* source) { m_link->setDataSource(source); }
    QString DataField() const { return m_link->field(); }
    void setDataField(const QString& field) { m_link->setField(field); }

protected:
    void userChanged() override;

private:
    void showField();
    Tx11FieldLink* m_link;
};

} // namespace prismara
