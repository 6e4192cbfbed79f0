/*
 * Edits one row of Table_Reports through a dataset private to the dialog. The constructor builds
 * the controls with landscape defaults, opens the row by table and Rep_ID, and lets showRow
 * replace the defaults with whatever usable values the row holds. OK runs Save, which posts the
 * controls into the row, applies the change to the server and only then asks for the default flag;
 * the dialog closes only when all of that succeeds. Sizes are stored in pixels, and the mm box
 * changes only the unit in which they are shown and typed.
 */
#include "client/carddesign/designer/CardDetails.h"
#include "framework/skin/StyledForm.h"
#include "client/session/DataModule.h"
#include "client/session/GeneralSettings.h"
#include "client/session/RemoteData.h"
#include "client/session/proxies/MethodAdminClient.h"
#include "framework/core/Language.h"
#include "framework/ui/Messages.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/rpc/RpcError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace prismara {

namespace {
const QString kDetailsProvider = QStringLiteral("GeneralTableRep");
// Landscape card size in pixels, about 86 by 54 mm at kPixelsPerMillimetre. Save swaps the two for
// a portrait side, giving 205 by 324.
constexpr int kLandscapeWidth = 324;
constexpr int kLandscapeHeight = 205;
// Used as they stand as column names for reading and writing, and as object names of the spin
// boxes. The order (front width, front height, back width, back height) is shared with sizes_,
// with labels and starts in build, and with values in Save, so all of them must change together.
const char* const kSizeColumns[4] = {"frpwidth", "frpHieght", "bpwidth", "bpHieght"};
} // namespace

// Rounds to the nearest whole millimetre, so converting there and back can move a size by a pixel:
// 324 gives 85.73, shown as 86, and 86 converts back to 325.
int PixelsToMillimetres(int pixels)
{
    return int(std::lround(pixels / kPixelsPerMillimetre));
}

int MillimetresToPixels(int millimetres)
{
    return int(std::lround(millimetres * kPixelsPerMillimetre));
}

TCardDetails::TCardDetails(int tableId, const QString& tableName, int repId, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), tableId_(tableId), tableName_(tableName),
      repId_(repId), row_(new dataset::ClientDataSet(this))
{
    setObjectName(QStringLiteral("TCardDetails"));
    setWindowTitle(BiDiText(QStringLiteral("تفاصيل البطاقة"), QStringLiteral("Card  Details")));
    setLayoutDirection(QApplication::layoutDirection());
    build();
    // Rep_ID is numbered within a table, as Save's request for the next id shows, so the row is
    // found by both columns. The controls are built before this because showRow writes straight
    // into them.
    OpenRemoteDataSet(*row_, kDetailsProvider,
                      QStringLiteral("Select * from [Table_Reports] where [Table_Reports].[Table_id]=%1 and Rep_ID=%2")
                          .arg(tableId_)
                          .arg(repId_),
                      true);
    showRow();
    AttachStyledForm(this, QStringLiteral("تفاصيل البطاقة"), QStringLiteral("Card  Details"), FoAutoCenter);
}

TCardDetails::~TCardDetails() = default;

void TCardDetails::build()
{
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("XFieldData"));
    name_->setMaxLength(50);
    form->addRow(BiDiText(QStringLiteral("اسم التصميم"), QStringLiteral("Design name")), name_);
    root->addLayout(form);
    default_ = new QCheckBox(BiDiText(QStringLiteral("التصميم الافتراضي"), QStringLiteral("Default design")), this);
    root->addWidget(default_);

    // Radio buttons exclude each other among the children of one parent, so each side gets its own
    // group box. With a shared parent, choosing an orientation for the back would clear the choice
    // made for the front.
    auto* front = new QGroupBox(this);
    auto* frontLayout = new QHBoxLayout(front);
    frontLandscape_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الأمامي أفقي"), QStringLiteral("Front side Landscape")), front);
    frontPortrait_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الأمامي عمودي"), QStringLiteral("Front side  Portrait")), front);
    frontLandscape_->setChecked(true);
    frontLayout->addWidget(frontLandscape_);
    frontLayout->addWidget(frontPortrait_);
    root->addWidget(front);
    auto* back = new QGroupBox(this);
    auto* backLayout = new QHBoxLayout(back);
    backLandscape_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الخلفي أفقي"), QStringLiteral("Back  side Landscape")), back);
    backPortrait_ = new QRadioButton(BiDiText(QStringLiteral("الوجه الخلفي عمودي"), QStringLiteral("Back  side Portrait")), back);
    backLandscape_->setChecked(true);
    backLayout->addWidget(backLandscape_);
    backLayout->addWidget(backPortrait_);
    root->addWidget(back);

    auto* sizes = new QFormLayout;
    const QString labels[4] = {BiDiText(QStringLiteral("عرض الوجه الأمامي"), QStringLiteral("Front side Width ")),
                               BiDiText(QStringLiteral("ارتفاع الوجه الأمامي"), QStringLiteral("Front side height")),
                               BiDiText(QStringLiteral("عرض الوجه الخلفي"), QStringLiteral("Back side  Width ")),
                               BiDiText(QStringLiteral("ارتفاع الوجه الخلفي"), QStringLiteral("Back  side Height"))};
    const int starts[4] = {kLandscapeWidth, kLandscapeHeight, kLandscapeWidth, kLandscapeHeight};
    auto* sizeBox = new QWidget(this);
    sizeBox->setLayout(sizes);
    for (int i = 0; i < 4; ++i) {
        sizes_[i] = new QSpinBox(this);
        sizes_[i]->setObjectName(QString::fromLatin1(kSizeColumns[i]));
        // The same range applies in both units, and the spin box clamps what switchUnits sets: 1
        // pixel rounds to 0 mm and becomes 1, and 530 mm gives 2003 pixels and becomes 2000.
        sizes_[i]->setRange(1, 2000);
        sizes_[i]->setValue(starts[i]);
        sizes->addRow(labels[i], sizes_[i]);
    }
    mm_ = new QCheckBox(BiDiText(QStringLiteral("مم"), QStringLiteral("mm")), this);
    sizes->addRow(QString(), mm_);
    duplex_ = new QComboBox(this);
    duplex_->addItems({BiDiText(QStringLiteral("بدون"), QStringLiteral("None")),
                       BiDiText(QStringLiteral("عمودي"), QStringLiteral("Vertical")),
                       BiDiText(QStringLiteral("أفقي"), QStringLiteral("Horizontal")),
                       BiDiText(QStringLiteral("وجه واحد"), QStringLiteral("Simplex"))});
    sizes->addRow(BiDiText(QStringLiteral("الطباعة على الوجهين"), QStringLiteral("Duplex")), duplex_);
    // Hiding the box also changes what is saved: Save then derives the four sizes from the
    // orientation instead of reading the spin boxes. The duplex choice in the same box is still
    // written, so an existing row keeps its valid duplex value.
    sizeBox->setVisible(GeneralSetup.ShowAllCardDesignData);
    root->addWidget(sizeBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(BiDiText(QStringLiteral("موافق"), QStringLiteral("Ok")), this);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(BiDiText(QStringLiteral("إلغاء"), QStringLiteral("Cancel")), this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    connect(mm_, &QCheckBox::toggled, this, [this](bool on) { switchUnits(on); });
    // A failed Save leaves the dialog open with the input intact, so the operator can correct it
    // and press OK again.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCardDetails::showRow()
{
    // A new design has no row to show, so the defaults from build stay in the controls.
    if (!row_->isActive() || row_->isEmpty() || row_->value(QStringLiteral("Rep_ID")).toInt() <= 0)
        return;
    name_->setText(row_->value(QStringLiteral("Report_Name")).toString());
    default_->setChecked(row_->value(QStringLiteral("ISDefualtRep")).toInt() == 1);
    (row_->value(QStringLiteral("Paper_type")).toInt() != 0 ? frontPortrait_ : frontLandscape_)->setChecked(true);
    (row_->value(QStringLiteral("Paper_type2")).toInt() != 0 ? backPortrait_ : backLandscape_)->setChecked(true);
    // Stored sizes are pixels and go in unconverted, which is right because the mm box is still
    // unchecked at this point. A missing or zero size leaves the landscape default in place.
    for (int i = 0; i < 4; ++i) {
        const int value = row_->value(QString::fromLatin1(kSizeColumns[i])).toInt();
        if (value > 0)
            sizes_[i]->setValue(value);
    }
    const int duplex = row_->value(QStringLiteral("Duplex_type")).toInt();
    // The stored number is the position in the duplex list, 0 to 3. Another value leaves the first
    // entry selected, so the order of the items in build must not change.
    if (duplex >= 0 && duplex <= 3)
        duplex_->setCurrentIndex(duplex);
    // The separator has no control here; it is kept only so that Save writes it back. An empty
    // column leaves the semicolon the field starts with.
    const QString separator = row_->value(QStringLiteral("QR_Separator")).toString();
    if (!separator.isEmpty())
        separator_ = separator;
}

void TCardDetails::switchUnits(bool millimetres)
{
    // Converts the shown numbers in place, so the boxes always hold the unit the mm box states.
    // Save relies on this when it decides whether to convert.
    for (QSpinBox* box : sizes_)
        box->setValue(millimetres ? PixelsToMillimetres(box->value()) : MillimetresToPixels(box->value()));
}

bool TCardDetails::Save()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        ShowError(BiDiText(QStringLiteral("اسم تصميم البطاقة غير صحيح"), QStringLiteral("Invalid card design name")));
        return false;
    }
    try {
        // Edits only when an id is known and its row was loaded. If the id is set but the query
        // found nothing, the design is appended under a newly requested id.
        if (repId_ != 0 && !row_->isEmpty()) {
            row_->edit();
        } else {
            row_->append();
            row_->setValue(QStringLiteral("Table_id"), tableId_);
            // The next id is asked for within this table only, so designs of different tables may
            // share a number.
            row_->setValue(QStringLiteral("Rep_ID"),
                           MethodAdminClient().Get_Next_ID(QStringLiteral("Table_Reports"),
                                                                   QStringLiteral("Rep_ID"),
                                                                   QStringLiteral("Table_id=%1").arg(tableId_)));
        }
        row_->setValue(QStringLiteral("Report_Name"), name);
        // The default flag itself is set below by the server's call.
        if (!default_->isChecked())
            row_->setValue(QStringLiteral("ISDefualtRep"), 0);
        // Sizes are brought back to pixels here without touching the boxes: 86 mm is written as
        // 325.
        int values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = mm_->isChecked() ? MillimetresToPixels(sizes_[i]->value()) : sizes_[i]->value();
        // With the size box hidden, orientation alone decides the sizes: a portrait front is
        // written as 205 by 324 even if the row held other measures. With it visible, orientation
        // does not alter the typed sizes.
        if (!GeneralSetup.ShowAllCardDesignData) {
            values[0] = frontPortrait_->isChecked() ? kLandscapeHeight : kLandscapeWidth;
            values[1] = frontPortrait_->isChecked() ? kLandscapeWidth : kLandscapeHeight;
            values[2] = backPortrait_->isChecked() ? kLandscapeHeight : kLandscapeWidth;
            values[3] = backPortrait_->isChecked() ? kLandscapeWidth : kLandscapeHeight;
        }
        row_->setValue(QStringLiteral("Paper_type"), frontPortrait_->isChecked() ? 1 : 0);
        row_->setValue(QStringLiteral("Paper_type2"), backPortrait_->isChecked() ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            row_->setValue(QString::fromLatin1(kSizeColumns[i]), values[i]);
        row_->setValue(QStringLiteral("Duplex_type"), duplex_->currentIndex() < 0 ? 0 : duplex_->currentIndex());
        row_->setValue(QStringLiteral("QR_Separator"), separator_);
        row_->post();
        const int repId = row_->value(QStringLiteral("Rep_ID")).toInt();
        ApplyRemoteDelta(*row_, kDetailsProvider);
        // Set only after the row has been applied, and before the default is requested. If the
        // default is refused, the row is already stored and the next OK edits it; if applying
        // throws, a new design keeps id 0 and the next OK appends again.
        repId_ = repId;
        if (default_->isChecked() && !MethodAdminClient().SetDefaultDesign(tableId_, repId_)) {
            ShowError(MethodAdminClient().ErrorMessage());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // The controls keep what was typed; the row goes back to the server's
        // state so that trying again neither doubles nor loses it.
        if (row_->state() != dataset::DataSetState::Browse)
            row_->cancel();
        row_->cancelUpdates();
        ShowError(objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool EditCardDetails(int tableId, const QString& tableName, int& repId)
{
    TCardDetails dialog(tableId, tableName, repId);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's repId changes only on OK; after Cancel it still holds what was passed in.
    repId = dialog.repId();
    return true;
}

} // namespace prismara
