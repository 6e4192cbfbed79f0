#pragma once
#include "platform/dataset/ClientDataSet.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QToolButton;
class QKeyEvent;

namespace prismara {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel };
inline constexpr int kNavigateButtons = nbCancel + 1;

// The record navigator of the older forms: buttons that move through a
// client dataset and edit it, each enabled only when its action makes sense
// for the dataset's state and position, and form-wide keys (Ctrl+PgUp, PgUp,
// PgDn, Ctrl+PgDn by default) that press First, Prior, Next and Last. The
// keys are not taken: the focused control still receives them.
class Tx60dbNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(int _KeyFirst MEMBER _KeyFirst)
    Q_PROPERTY(int _KeyPrior MEMBER _KeyPrior)
    Q_PROPERTY(int _KeyNext MEMBER _KeyNext)
    Q_PROPERTY(int _KeyLast MEMBER _KeyLast)
    Q_PROPERTY(bool ConfirmDelete MEMBER ConfirmDelete)
public:
    explicit Tx60dbNavigator(QWidget* parent = nullptr);
    ~Tx60dbNavigator() override;

    QString About() const;
    void setAbout(const QString&) {}

    dataset::ClientDataSet* dataSet() const { return m_dataSet; }
    void setDataSet(dataset::ClientDataSet* dataSet);

    // Shortcut numbers (ShortCuts.h).
    int _KeyFirst = 16417; // Ctrl+PgUp
    int _KeyPrior = 33;    // PgUp
    int _KeyNext = 34;     // PgDn
    int _KeyLast = 16418;  // Ctrl+PgDn
    bool ConfirmDelete = true;

    QToolButton* button(TNavigateBtn which) const { return m_buttons[size_t(which)]; }
    bool isButtonVisible(TNavigateBtn which) const;
    void setButtonVisible(TNavigateBtn which, bool on);
    // Whether a button's action makes sense now.
    bool canAct(TNavigateBtn which) const;
    // The button's action, as a click does it; errors are shown.
    void BtnClick(TNavigateBtn which);

signals:
    void clicked(prismara::TNavigateBtn which);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateButtons();
    void updateGlyphs();
    bool previewKey(QObject* watched, QKeyEvent* event);

    std::array<QToolButton*, kNavigateButtons> m_buttons{};
    QPointer<dataset::ClientDataSet> m_dataSet;
    // The key press last acted on and where it arrived, so that the same
    // press travelling up to the parents is not acted on again.
    const QEvent* m_lastEvent = nullptr;
    QPointer<QObject> m_lastTarget;
};

} // namespace prismara
