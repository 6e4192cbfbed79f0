#pragma once
// The older set's check box: the bilingual pair, a control enabled exactly
// while it is checked, and an optional data store that keeps its state.
#include "framework/controls/Bilingual.h"
#include "framework/controls/Tx11CheckBoxes.h"

#include <QCheckBox>
#include <QPointer>

namespace prismara {

class Tx60DataStore;

class Tx60CheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(bool _ChangeAnchors MEMBER _ChangeAnchors)
    Q_PROPERTY(QWidget* _Control READ Control WRITE setControl)

public:
    explicit Tx60CheckBox(QWidget* parent = nullptr);
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)

    QString About() const;
    void setAbout(const QString&) {}

    // Enabled exactly while the box is checked, whoever checks it.
    QWidget* Control() const { return m_link.control(); }
    void setControl(QWidget* control) { m_link.setControl(control); }

    // Registers the box's "checked" property with the store.
    Tx60DataStore* DataStore() const { return m_store; }
    void setDataStore(Tx60DataStore* store);

    // Qt layouts mirror themselves with the form's direction; kept for the
    // forms that set it.
    bool _ChangeAnchors = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Tx11Bilingual* m_bi;
    Tx11ControlLink m_link;
    QPointer<Tx60DataStore> m_store;
};

} // namespace prismara
