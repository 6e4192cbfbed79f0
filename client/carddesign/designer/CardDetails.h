#pragma once
// The card design properties dialog: a design row's name, default flag,
// orientation and size of both sides, duplex mode. It writes the row itself
// through its own remote dataset; the default goes through the server's
// one call that clears the table's other defaults.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace prismara {

namespace dataset { class ClientDataSet; }

inline constexpr double kPixelsPerMillimetre = 3.77953;
// Pixels <-> millimetres as the dialog converts the sizes.
int PixelsToMillimetres(int pixels);
int MillimetresToPixels(int millimetres);

class TCardDetails : public QDialog {
    Q_OBJECT
public:
    TCardDetails(int tableId, const QString& tableName, int repId, QWidget* parent = nullptr);
    ~TCardDetails() override;

    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* defaultBox() const { return default_; }
    QCheckBox* millimetres() const { return mm_; }
    QSpinBox* sizeBox(int index) const { return sizes_[index]; }   // front w, h, back w, h
    QRadioButton* frontPortrait() const { return frontPortrait_; }
    QRadioButton* backPortrait() const { return backPortrait_; }
    QComboBox* duplex() const { return duplex_; }
    int repId() const { return repId_; }
    QPushButton* okButton() const { return ok_; }

    // Writes the row and, when asked, the default; false (with the message
    // shown) when the name is blank or the server refuses.
    bool Save();

private:
    void build();
    void showRow();
    void switchUnits(bool millimetres);

    int tableId_;
    QString tableName_;
    int repId_;
    dataset::ClientDataSet* row_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* default_ = nullptr;
    QRadioButton* frontLandscape_ = nullptr;
    QRadioButton* frontPortrait_ = nullptr;
    QRadioButton* backLandscape_ = nullptr;
    QRadioButton* backPortrait_ = nullptr;
    QSpinBox* sizes_[4] = {};
    QCheckBox* mm_ = nullptr;
    QComboBox* duplex_ = nullptr;
    QString separator_ = QStringLiteral(";");
    QPushButton* ok_ = nullptr;
};

// Creates (repId 0) or edits a design row; true on OK with repId the row's number.
bool EditCardDetails(int tableId, const QString& tableName, int& repId);

} // namespace prismara
