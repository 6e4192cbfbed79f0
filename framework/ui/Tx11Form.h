#pragma once

#include "framework/ui/BiMenuItems.h"
#include "framework/ui/BiStrings.h"
#include "framework/ui/FormPlacement.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace prismara {

enum TxFormOption {
    FoAutoCenter = 0x01,    // centred whenever the placement is restored
    FoSavePosition = 0x02,  // Left and Top kept in the INI file
    FoSaveSize = 0x04,      // Width, Height and Maximized kept in the INI file
    FoRefreshData = 0x08,   // unmodified data sources refreshed at the first activation
    FoCheckModified = 0x10, // closing refused while a data source has unsaved changes
    FoAutoFree = 0x20,      // the form is deleted when it closes
};
Q_DECLARE_FLAGS(TxFormOptions, TxFormOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TxFormOptions)

// (form, cancel): set cancel to stop the opening (or closing) of the form.
using TxFormOpenCloseEvent = std::function<void(QWidget* form, bool& cancel)>;

// The per-form language helper: attached once to any QWidget form (dialog,
// main window, MDI child), it switches the form between Arabic right-to-left
// and English left-to-right, holds the form's bilingual caption, numbered
// texts and menu captions, keeps the window placement in the INI file
// (section "<form name>.<helper name>", written when the form is destroyed),
// fires BeforeOpen when the form is first shown, and guards against closing
// with unsaved data.
//
// Build the form's widgets, create the helper, configure it, then call
// Loaded() at the end of the form's constructor (the first show calls it
// when the form did not).
class Tx11Form : public QObject {
    Q_OBJECT
public:
    // Fails (error box, then the silent abort) without a form, or when the
    // form already has a Tx11Form.
    explicit Tx11Form(QWidget* form, const QString& name = QStringLiteral("Fx"));
    ~Tx11Form() override;

    // The helper attached to form, if any.
    static Tx11Form* Of(const QWidget* form);

    QWidget* Form() const { return form_; }

    // Finishes the set-up: links menu captions, restores the placement and
    // switches to the interface language. Runs once.
    void Loaded();

    QString Caption_a() const { return captionA_; }
    QString Caption_e() const { return captionE_; }
    void SetCaption_a(const QString& caption);
    void SetCaption_e(const QString& caption);

    // The form's language: Qt::RightToLeft for Arabic, Qt::LeftToRight for
    // English. SetLanguage mirrors the form and its children, switches the
    // caption and menu captions, and emits LangChange when the form is the
    // active window. Ignored before Loaded() and while LangLocked.
    Qt::LayoutDirection Language() const { return language_; }
    void SetLanguage(Qt::LayoutDirection language);
    bool LangLocked() const { return langLocked_; }
    void SetLangLocked(bool locked) { langLocked_ = locked; }

    // Takes effect for the hooks at Loaded(), as the placement rules do.
    TxFormOptions Options() const { return options_; }
    void SetOptions(TxFormOptions options) { options_ = options; }

    TxBiStrings& BiStrings() { return biStrings_; }
    const TxBiStrings& BiStrings() const { return biStrings_; }
    TxBiMenuItems& BiMenuItems() { return biMenuItems_; }
    QStringList& Strings() { return strings_; }
    // The numbered text in the interface language (error box and silent
    // abort for a missing number).
    QString BiString(qint32 id) const { return biStrings_.GetText(id); }

    // Background picture, stretched over the form or tiled.
    void SetTexture(const QPixmap& picture);
    QPixmap Texture() const { return texture_; }
    void SetTile(bool tile);
    bool Tile() const { return tile_; }

    void SetBeforeOpen(TxFormOpenCloseEvent handler) { beforeOpen_ = std::move(handler); }
    // Fired when the form is asked to close (after the unsaved-data guard);
    // cancel keeps it open.
    void SetBeforeClose(TxFormOpenCloseEvent handler) { beforeClose_ = std::move(handler); }

    // The unsaved-data guard covers the datasets and data sources the form
    // owns (client datasets and Tx11DataSource objects anywhere below the
    // form, in the order of its children) without registration. Other
    // sources (an editor, a dataset kept elsewhere) register here with a test
    // for unsaved changes and, for FoRefreshData, a way to refresh; they are
    // checked first, in registration order; one that is destroyed drops out.
    void RegisterDataSource(QObject* source, std::function<bool()> hasUnsavedChanges,
                            std::function<void()> refresh = {});
    // With FoCheckModified: when a source has unsaved changes, shows its name
    // and "Please save or cancel changes first." and returns false. Closing
    // the window and Escape in a dialog pass through it; a dialog's own
    // Cancel/Ok code calls it before reject()/accept(), which send no close
    // event.
    bool CheckUnsavedData();

    // "<form name>.<helper name>", e.g. "ClientMainForm.Fx".
    QString PlacementSection() const;
    // Reads the stored placement and applies it to the window.
    void RestorePlacement();

signals:
    // After a language switch of the active form.
    void LangChange(prismara::Tx11Form* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormResize();
    // False refuses the close.
    virtual bool FormCloseQuery();

private:
    struct DataSource {
        QPointer<QObject> source;
        std::function<bool()> hasUnsavedChanges;
        std::function<void()> refresh;
    };

    // The registered sources, then the owned ones not registered.
    std::vector<DataSource> GuardedData() const;
    static QWidget* CheckedForm(QWidget* form, const QString& name);
    PlacementRules Rules() const;
    QWidget* PlacementTarget() const;
    void TrackPlacement();
    void PaintTexture();
    void ApplyTitle();
    void SavePlacement() noexcept;

    QPointer<QWidget> form_;
    QString formName_;
    QString captionA_;
    QString captionE_;
    Qt::LayoutDirection language_ = Qt::LeftToRight;
    bool langLocked_ = false;
    TxFormOptions options_;
    TxBiStrings biStrings_;
    TxBiMenuItems biMenuItems_;
    QStringList strings_;
    QPixmap texture_;
    bool tile_ = false;
    TxFormOpenCloseEvent beforeOpen_;
    TxFormOpenCloseEvent beforeClose_;
    std::vector<DataSource> dataSources_;

    bool loaded_ = false;
    bool firstShow_ = true;
    bool activationHook_ = false;
    PlacementRules rules_;          // fixed at Loaded()
    QPointer<QWidget> placementTarget_;
    FormPlacement placement_;       // last normal placement seen
    bool restoring_ = false;
    bool shown_ = false;            // placement is saved only for a form that was shown
};

} // namespace prismara
