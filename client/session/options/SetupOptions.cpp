/*
 * Builds the tabbed options dialog in code, fills its controls from the stored options and hands
 * the edited values back for checking and storing. The constructor builds the pages, loads a
 * ProgramOptions into loaded_, shows it with SetValues() and starts a device search whose result
 * reaches fillDevices() later. On OK, Values() gathers the controls into a new ProgramOptions,
 * which is checked and then stored. A skin is applied the moment it is picked, so skinAtOpen_
 * remembers which one to return to if the dialog is abandoned. ShowOptions() is the entry that
 * reloads the shared settings first, since the dialog edits whatever is loaded at that moment.
 */
#include "client/session/options/SetupOptions.h"

#include "client/imagectrl/DialogParts.h"
#include "client/session/GeneralSettings.h"
#include "framework/controls/Tx11Buttons.h"
#include "framework/controls/Tx11Label.h"
#include "framework/core/Language.h"
#include "framework/skin/Restyle.h"
#include "framework/skin/Skins.h"
#include "framework/ui/GuardedSlot.h"
#include "framework/ui/Messages.h"
#include "framework/ui/Tx11Form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace prismara {

namespace {

// Passed to each GuardedSlot here as the place name, so the slots of this dialog share one label.
const QString kWhere = QStringLiteral("SetupOptions");

// The literals are UTF-8, so the Arabic must go through fromUtf8. The words are chosen when a
// widget is built; an open dialog does not change its captions afterwards.
QString Cap(const char* arabic, const char* english)
{
    return LangText(QString::fromUtf8(arabic), QString::fromUtf8(english));
}

// Hands back the same pointer with its own type, so a new expression can be wrapped and assigned
// in one line. The name is read as Latin-1, so keep it plain ASCII.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* arabic, const char* english)
{
    return Named(new QCheckBox(Cap(arabic, english), parent), name);
}

// The range also binds setValue(): a stored number outside it is pulled to the nearest end when
// loaded, and OK then passes on the pulled value. With the range 1 to 1000, a stored 0 shows and
// comes back as 1.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high)
{
    auto* box = Named(new QSpinBox(parent), name);
    box->setRange(low, high);
    return box;
}

// Two decimals limit what is kept as well as what is shown: a rate loaded as 1.333 reads back as
// 1.33. Negative rates fit the range, so this box does not turn them away.
QDoubleSpinBox* Rate(QWidget* parent, const char* name)
{
    auto* box = Named(new QDoubleSpinBox(parent), name);
    box->setRange(-1000, 1000);
    box->setDecimals(2);
    box->setSingleStep(0.25);
    return box;
}

// A time typed as hh:mm; left blank it reads as no time.
QLineEdit* TimeEdit(QWidget* parent, const char* name)
{
    // A 0 in the mask allows a digit without requiring one, so blank and half-typed times both get
    // through. The mask knows nothing of hours and minutes either: 29:75 can be typed.
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setInputMask(QStringLiteral("00:00;_"));
    edit->setMaximumWidth(80);
    return edit;
}

// Accepts up to six digits, or nothing at all, so readers of the text must cope with an empty
// string. The validator limits typing only; setText() puts in whatever it is given. It is a child
// of the edit and is freed with it.
QLineEdit* WholeNumberEdit(QWidget* parent, const char* name)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), edit));
    edit->setMaximumWidth(100);
    return edit;
}

QLabel* Label(QWidget* parent, const char* arabic, const char* english)
{
    return new QLabel(Cap(arabic, english), parent);
}

QComboBox* Choices(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = Named(new QComboBox(parent), name);
    box->addItems(items);
    return box;
}

// The text of a time edit; one left at its blank mask is empty.
QString TimeText(const QLineEdit* edit)
{
    // text() drops the mask's blanks but keeps its colon, so an untouched edit yields ":" and not
    // an empty string. Removing the colon leaves nothing and the result is empty; "10:00" leaves
    // "1000", so the full text is returned with its colon.
    QString digits = edit->text();
    digits.remove(QLatin1Char(':'));
    return digits.trimmed().isEmpty() ? QString() : edit->text();
}

// The match is exact and case-sensitive. A text that is not in the list gives index -1, which
// clears the selection, and currentText() then reads as empty in Values().
void SelectText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
}

// A picked folder keeps a trailing separator, as the camera watch expects.
QString WithSeparator(const QString& folder)
{
    // An empty folder stays empty, as adding the separator would turn "nothing chosen" into the
    // root folder. "/data/pics" becomes "/data/pics/", and a path already ending in a slash is
    // returned unchanged.
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

TSetupOptions::TSetupOptions(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SetupOptions"));
    setLayoutDirection(QApplication::layoutDirection());
    auto* caption = MakeCaptionBar(this, QStringLiteral("خيارات عامة"), QStringLiteral("General options"));
    pc_ = Named(new QTabWidget(this), "PC");
    // The tabs must be added in the order of the OptionsPage values, because Page() and OkClick()
    // use the enum's number as the tab index. A page inserted here needs its enum value at the
    // same position: Badge is 2 and must stay the third tab.
    pc_->addTab(buildGeneralPage(), Cap("خيارات عامة", "General Options"));
    pc_->addTab(buildClockPage(), Cap("خيارات الساعات", "Clock Options"));
    pc_->addTab(buildBadgePage(), Cap("خيارات البطاقة", "Badge options"));
    pc_->addTab(buildAutoPollPage(), Cap("القراءة التلقائية", "AutoPoll"));
    pc_->addTab(buildDevicesPage(), Cap("الأجهزة المتصلة", "Attached devices"));
    pc_->addTab(buildMenuPage(), Cap("القائمة", "Menu"));

    btnOk_ = MakeButton(this, "btnOk", QStringLiteral("موافق"), QStringLiteral("Ok"), Qt::Key_Return);
    btnCancel_ = MakeButton(this, "btnCancel", QStringLiteral("إلغاء"), QStringLiteral("Cancel"), Qt::Key_Escape);
    connect(btnOk_, &QPushButton::clicked, this, GuardedSlot(kWhere, [this] { OkClick(); }));
    // reject() is virtual, so although the base class is named here, the click runs this dialog's
    // own version, which puts the skin back.
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(caption);
    layout->addWidget(pc_, 1);
    layout->addLayout(buttons);

    fx_ = new Tx11Form(this);
    fx_->SetCaption_a(QStringLiteral("خيارات عامة"));
    fx_->SetCaption_e(QStringLiteral("General options"));
    fx_->SetOptions(FoAutoCenter);
    fx_->SetBeforeOpen([](QWidget* form, bool&) { ApplyFormStyle(form, false); });
    fx_->Loaded();
    fx_->SetLanguage(QApplication::layoutDirection());

    // loaded_ is kept for the dialog's whole life, because fillDevices() and chosen() need the
    // stored devices long after the controls were set. The skin is noted here too, before the user
    // can try another one.
    loaded_ = CurrentProgramOptions();
    skinAtOpen_ = ActiveSkinName();
    SetValues(loaded_);
    pc_->setCurrentIndex(0);

    // The lists come later; until then the stored choices stay as they are.
    connect(&listing_, &QFutureWatcher<AttachedDevices>::finished, this,
            GuardedSlot(kWhere, [this] { fillDevices(listing_.result()); }));
    // Set after the connection, so that a listing which finishes at once is not missed. The
    // finished signal arrives through the event loop, so fillDevices() runs after the constructor
    // has returned.
    listing_.setFuture(ListAttachedDevices());
}

// Blocks until the device search has ended, so the search does not outlive the dialog. Closing
// while devices are still being looked for therefore holds up the caller for as long as the search
// takes.
TSetupOptions::~TSetupOptions()
{
    listing_.waitForFinished();
}

// Relies on the tab order matching the enum; widget() returns null for an index that has no tab.
QWidget* TSetupOptions::Page(OptionsPage page) const
{
    return pc_->widget(int(page));
}

QWidget* TSetupOptions::buildGeneralPage()
{
    // The dialog is the parent only until addTab() moves the page into the tab widget. The other
    // page builders work the same way.
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    cmbDateFormat_ = Choices(page, "CmbDateFormat", DateFormatChoices());
    cmbDateSep_ = Choices(page, "cmbDateSep", DateSeparatorChoices());
    growCount_ = Spin(page, "GrowCount", 1, 1000);
    // The box lets 0 through, one below the smallest unit ProgramOptions.h gives for storing, so
    // the value read back here is not yet the final one.
    overTimeUnit_ = Spin(page, "OverTimeUnit", 0, 1440);
    overTimeScale_ = Rate(page, "OverTimeScale");
    hOverTimeScale_ = Rate(page, "HOverTimeScale");
    form->addRow(Label(page, "صيغة التاريخ", "Date format"), cmbDateFormat_);
    form->addRow(Label(page, "فاصل التاريخ", "Date separator"), cmbDateSep_);
    form->addRow(Label(page, "عدد الخلايا المعروضة", "displayed cells count"), growCount_);
    form->addRow(Label(page, "وحدة العمل الإضافي (بالدقائق)", "Overtime unit (in minutes)"), overTimeUnit_);
    form->addRow(Label(page, "معدل أجر العمل الإضافي", "Overtime Pay Rate"), overTimeScale_);
    form->addRow(Label(page, "معدل أجر العمل الإضافي في العطل", "Holidays overtime Pay Rate"), hOverTimeScale_);
    leaveEarly_ = Check(page, "LeaveEarly", "لا تحسب الخروج المبكر تأخيراً", "Don't count leaving early as late");
    timeAmPm_ = Check(page, "cTimeAM_PM", "استخدام صيغة ص/م للوقت", "Use Time AM PM");
    chPrintAdminPassword_ = Check(page, "chPrintAdminPassword", "الطباعة تحتاج كلمة مرور المدير",
                                  "Print Need Admin Password ");
    form->addRow(leaveEarly_);
    form->addRow(timeAmPm_);
    form->addRow(chPrintAdminPassword_);
    // Kept as a widget of its own so that one setEnabled() call switches the count and the
    // password together. Disabling does not clear them: Values() still reads both.
    printPanel_ = new QWidget(page);
    auto* printForm = new QFormLayout(printPanel_);
    printForm->setContentsMargins(24, 0, 0, 0);
    xmaxPrintCount_ = Spin(printPanel_, "xmaxPrint_count", 0, 999999);
    xPrintPassword_ = Named(new QLineEdit(printPanel_), "xPrintPassword");
    xPrintPassword_->setEchoMode(QLineEdit::Password);
    xPrintPassword_->setPlaceholderText(Cap("اتركها فارغة لإبقاء كلمة المرور", "Leave empty to keep the password"));
    printForm->addRow(Label(printPanel_, "الحد الأقصى لطباعة البطاقة الواحدة", "Max print_count for one card"),
                      xmaxPrintCount_);
    printForm->addRow(Label(printPanel_, "كلمة مرور الطباعة", "Print Password"), xPrintPassword_);
    form->addRow(printPanel_);
    // toggled fires only when the state changes, so this link does not set the starting state;
    // SetValues() does that itself. The same holds for the other panels tied to a check box.
    connect(chPrintAdminPassword_, &QCheckBox::toggled, printPanel_, &QWidget::setEnabled);
    chShowallTableField_ = Check(page, "chShowallTableField", "عرض كل بيانات الجدول", "Show all table data");
    chShowAllCardDesignData_ = Check(page, "chShowAllCardDesignData", "عرض كل بيانات تصميم البطاقة",
                                     "Show All Card Design Data");
    form->addRow(chShowallTableField_);
    form->addRow(chShowAllCardDesignData_);
    return page;
}

QWidget* TSetupOptions::buildClockPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* ignore = new QHBoxLayout;
    chkIgnoreIn_ = Check(page, "ChkIgnoreIn", "تجاهل الحركات قبل", "Ignore Transactions Before");
    ignoreTransbefTime_ = TimeEdit(page, "IgnoreTransbefTime");
    connect(chkIgnoreIn_, &QCheckBox::toggled, ignoreTransbefTime_, &QWidget::setEnabled);
    ignore->addWidget(chkIgnoreIn_);
    ignore->addWidget(ignoreTransbefTime_);
    ignore->addStretch();
    layout->addLayout(ignore);
    clockReset_ = Check(page, "ClockReset", "مسح ذاكرة حركات الساعة بعد القراءة", "Reset clock trans. memory after reading");
    keepTransFile_ = Check(page, "KeepTransFile", "الاحتفاظ بملفات الحركات", "Keep transactions files");
    useSerialAmano_ = Check(page, "UseSerialAmano", "استخدام الرقم التسلسلي للربط", "Use Serial Amano for mapping.");
    useBeginEndShifts_ = Check(page, "UseBeginEndShifts", "استخدام البداية والنهاية للورديات", "Use begin end for shifts.");
    for (QWidget* w : std::initializer_list<QWidget*>{clockReset_, keepTransFile_, useSerialAmano_, useBeginEndShifts_})
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

QWidget* TSetupOptions::buildBadgePage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    // The three boxes are independent: a length greater than the maximum can be entered here, and
    // nothing in the dialog adjusts one to the other.
    badgeDigits_ = Spin(page, "BadgeDigits", 0, 99);
    maxBadgeDigits_ = Spin(page, "MaxBadgeDigits", 0, 99);
    badgeOffset_ = Spin(page, "BadgeOffset", 0, 99);
    form->addRow(Label(page, "طول رقم البطاقة", "badge Lenght "), badgeDigits_);
    form->addRow(Label(page, "أقصى طول لرقم البطاقة", "Max badge Len "), maxBadgeDigits_);
    form->addRow(Label(page, "الإزاحة", "Offset "), badgeOffset_);
    auto* group = Named(new QGroupBox(Cap("رقم البطاقة", "Badge number "), page), "BadgeSeqGroup");
    auto* groupLayout = new QVBoxLayout(group);
    // The button ids and the positions in badgeSeq_ are the stored BadgeSeq numbers: 0 Auto, 1
    // Same as employee Id, 2 Manual. Reordering the captions would change the meaning of values
    // already stored.
    auto* buttons = new QButtonGroup(group);
    const char* names[] = {"R1", "R2", "R3"};
    const std::pair<const char*, const char*> captions[] = {
        {"تلقائي", "Auto"}, {"مثل رقم الموظف", "Same as employee Id"}, {"يدوي", "Manual"}};
    for (int i = 0; i < 3; ++i) {
        badgeSeq_[size_t(i)] = Named(new QRadioButton(Cap(captions[i].first, captions[i].second), group), names[i]);
        buttons->addButton(badgeSeq_[size_t(i)], i);
        groupLayout->addWidget(badgeSeq_[size_t(i)]);
    }
    form->addRow(group);
    babgeseqStart_ = Named(new QLineEdit(page), "BabgeseqStart");
    form->addRow(Label(page, "يبدأ من", "Start with "), babgeseqStart_);
    alphaNumeric_ = Check(page, "AlphaNumeric", "رقم بطاقة بحروف وأرقام", "Alphanumeric Badge");
    form->addRow(alphaNumeric_);
    return page;
}

QWidget* TSetupOptions::buildAutoPollPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    chkAutoPoll_ = Check(page, "chkAutoPoll", "تفعيل القراءة التلقائية", "Enable autopoll");
    layout->addWidget(chkAutoPoll_);
    autoPollPanel_ = new QWidget(page);
    auto* panel = new QVBoxLayout(autoPollPanel_);
    auto* dayRow = new QHBoxLayout;
    const std::pair<const char*, const char*> dayNames[] = {{"السبت", "Sat"}, {"الأحد", "Sun"}, {"الاثنين", "Mon"},
                                                            {"الثلاثاء", "Tus"}, {"الأربعاء", "Wed"}, {"الخميس", "Thu"},
                                                            {"الجمعة", "Fri"}};
    // The position in days_ is the position in AutPDays, which starts on Saturday: Day0 is Sat and
    // Day6 is Fri. The captions must keep that order or the wrong days would be stored.
    for (int i = 0; i < 7; ++i) {
        days_[size_t(i)] = new QCheckBox(Cap(dayNames[i].first, dayNames[i].second), autoPollPanel_);
        days_[size_t(i)]->setObjectName(QStringLiteral("Day%1").arg(i));
        dayRow->addWidget(days_[size_t(i)]);
    }
    dayRow->addStretch();
    panel->addLayout(dayRow);
    auto* form = new QFormLayout;
    autoPollTime_ = TimeEdit(autoPollPanel_, "AutoPollTime");
    auto* margin = new QHBoxLayout;
    autoPollTimeM_ = WholeNumberEdit(autoPollPanel_, "AutoPollTimeM");
    margin->addWidget(autoPollTimeM_);
    margin->addWidget(Label(autoPollPanel_, "دقيقة", "Minutes"));
    margin->addStretch();
    form->addRow(Label(autoPollPanel_, "وقت التنفيذ", "Apply time"), autoPollTime_);
    form->addRow(Label(autoPollPanel_, "الهامش ", "Margine "), margin);
    panel->addLayout(form);
    layout->addWidget(autoPollPanel_);
    layout->addStretch();
    connect(chkAutoPoll_, &QCheckBox::toggled, autoPollPanel_, &QWidget::setEnabled);
    return page;
}

QWidget* TSetupOptions::buildDevicesPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    cbDefaultPrinter_ = Named(new QComboBox(page), "cbDefaultPrinter");
    cbCardPrinter_ = Named(new QComboBox(page), "cbCardPrinter");
    cbScanner_ = Named(new QComboBox(page), "cbScanner");
    // Placeholder text shows while nothing is selected, so the empty boxes say that a search is
    // running until fillDevices() replaces both the items and the text.
    for (QComboBox* box : {cbDefaultPrinter_, cbCardPrinter_, cbScanner_}) {
        box->setMinimumWidth(260);
        box->setPlaceholderText(Cap("جاري البحث...", "Looking for devices..."));
    }
    form->addRow(Label(page, "الطابعة الافتراضية :", "Default Printer :"), cbDefaultPrinter_);
    form->addRow(Label(page, "طابعة البطاقات :", "Card Printer :"), cbCardPrinter_);
    form->addRow(Label(page, "الماسح الضوئي :", "Scanner :"), cbScanner_);

    // Puts an edit and a "..." button in one row and runs pick on a click. The lambda captures
    // locals by reference, which is fine because it is called only while this function runs; pick
    // itself is passed by value and captures just the dialog, so it can outlive the function.
    const auto withButton = [&](QLineEdit* edit, const char* name, auto pick) {
        auto* row = new QHBoxLayout;
        auto* button = Named(new QToolButton(page), name);
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, GuardedSlot(kWhere, pick));
        row->addWidget(edit, 1);
        row->addWidget(button);
        return row;
    };
    xCamraFile_ = Named(new QLineEdit(page), "xCamraFile");
    xCameraImageFolder_ = Named(new QLineEdit(page), "xCameraImageFolder");
    form->addRow(Label(page, "برنامج الكاميرا:", "Camera File:"), withButton(xCamraFile_, "btnCameraFile", [this] {
                     const QString file = QFileDialog::getOpenFileName(this, Cap("برنامج الكاميرا", "Camera File"),
                                                                       xCamraFile_->text());
                     // A cancelled file dialog returns an empty string; the path already in the
                     // edit must survive that.
                     if (!file.isEmpty())
                         xCamraFile_->setText(file);
                 }));
    form->addRow(Label(page, "مجلد صور الكاميرا :", "Camera Image Folder  :"),
                 withButton(xCameraImageFolder_, "btnCameraFolder", [this] {
                     // The chosen path is brought to forward slashes before the separator is
                     // added, as WithSeparator() looks only for '/'. On Windows "C:\Pics" becomes
                     // "C:/Pics/". A folder typed by hand does not pass through here and is kept
                     // as typed.
                     const QString folder = QFileDialog::getExistingDirectory(
                         this, Cap("مجلد الأرشيف", "Archive folder"), xCameraImageFolder_->text());
                     if (!folder.isEmpty())
                         xCameraImageFolder_->setText(WithSeparator(QDir::fromNativeSeparators(folder)));
                 }));
    chlbAllowresize_ = Check(page, "chlbAllowresize", "تغيير حجم الصورة قبل الحفظ", "Resize image before save");
    form->addRow(chlbAllowresize_);
    // Holds the width and height so the resize check box can switch them together. Values() reads
    // them even while they are disabled.
    sizePanel_ = new QWidget(page);
    auto* size = new QFormLayout(sizePanel_);
    size->setContentsMargins(24, 0, 0, 0);
    xW_ = WholeNumberEdit(sizePanel_, "xW");
    xH_ = WholeNumberEdit(sizePanel_, "xH");
    size->addRow(Label(sizePanel_, "العرض", "Width"), xW_);
    size->addRow(Label(sizePanel_, "الارتفاع", "Hieght"), xH_);
    form->addRow(sizePanel_);
    connect(chlbAllowresize_, &QCheckBox::toggled, sizePanel_, &QWidget::setEnabled);
    lstImageType_ = Choices(page, "lstImageType", ImageTypeChoices());
    form->addRow(Label(page, "تحويل الصورة إلى :", "Convert Image To :"), lstImageType_);
    return page;
}

QWidget* TSetupOptions::buildMenuPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    sSkinSelector1_ = Choices(page, "sSkinSelector1", AvailableSkins());
    // One label holds both languages' words, as the skin menu has it.
    form->addRow(new QLabel(QStringLiteral("Border Skin  شكل الإطار"), page), sSkinSelector1_);
    // textActivated comes only from a choice by the user, not from setCurrentIndex(), so
    // SetValues() can select the stored skin without applying it. A pick takes effect at once,
    // before OK; reject() is what undoes it.
    connect(sSkinSelector1_, &QComboBox::textActivated, this,
            GuardedSlot(kWhere, [](const QString& name) { ActivateSkin(name); }));
    return page;
}

// Leaves the printer and scanner boxes alone and does not touch loaded_: fillDevices() selects the
// devices from loaded_, which the constructor fills. Device choices in the given options therefore
// have no effect on the controls when this is called from outside.
void TSetupOptions::SetValues(const ProgramOptions& o)
{
    SelectText(cmbDateFormat_, o.DateFormat);
    SelectText(cmbDateSep_, o.DateSeparator);
    growCount_->setValue(o.GRowCount);
    overTimeUnit_->setValue(o.OverTimeUnit);
    overTimeScale_->setValue(o.OverTimeScale);
    hOverTimeScale_->setValue(o.HOverTimeScale);
    leaveEarly_->setChecked(o.LeaveEarly);
    timeAmPm_->setChecked(o.TimeAM_PM);
    chPrintAdminPassword_->setChecked(o.PrintNeedAdminPassword);
    // Set directly, because setChecked() with an unchanged state emits nothing. The check box
    // starts unchecked, so loading false would otherwise leave the panel enabled.
    printPanel_->setEnabled(o.PrintNeedAdminPassword);
    // Text that is not a number converts to 0, and the box's range then holds the result between 0
    // and 999999.
    xmaxPrintCount_->setValue(o.maxPrintCount.toInt());
    xPrintPassword_->setText(o.PrintPassword);
    chShowallTableField_->setChecked(o.ShowallTableField);
    chShowAllCardDesignData_->setChecked(o.ShowAllCardDesignData);
    chkIgnoreIn_->setChecked(o.IgnoreTransbef);
    ignoreTransbefTime_->setEnabled(o.IgnoreTransbef);
    ignoreTransbefTime_->setText(o.IgnoreTransbefTime);
    clockReset_->setChecked(o.ClockReset);
    keepTransFile_->setChecked(o.KeepTransFile);
    useSerialAmano_->setChecked(o.UseSerialAmano);
    useBeginEndShifts_->setChecked(o.UseBeginEndShifts);
    badgeDigits_->setValue(o.BadgeDigits);
    maxBadgeDigits_->setValue(o.MaxBadgeDigits);
    badgeOffset_->setValue(o.BadgeOffset);
    // The clamp keeps the index inside the three buttons: a stored 7 selects Manual and -1 selects
    // Auto. The buttons exclude each other, so checking one clears the rest.
    badgeSeq_[size_t(std::clamp(o.BadgeSeq, 0, 2))]->setChecked(true);
    babgeseqStart_->setText(o.BadgeSeqStart);
    alphaNumeric_->setChecked(o.AlphaNumericBabge);
    chkAutoPoll_->setChecked(o.AutoPoll);
    autoPollPanel_->setEnabled(o.AutoPoll);
    for (size_t i = 0; i < 7; ++i)
        days_[i]->setChecked(o.AutPDays[i]);
    autoPollTime_->setText(o.AutoPExecT);
    autoPollTimeM_->setText(o.AutoPExecM);
    xCamraFile_->setText(o.CameraFileExe);
    xCameraImageFolder_->setText(o.CameraImageFolder);
    chlbAllowresize_->setChecked(o.ResizeImageBeforeSave);
    sizePanel_->setEnabled(o.ResizeImageBeforeSave);
    xW_->setText(o.ImageWidth);
    xH_->setText(o.ImageHeight);
    SelectText(lstImageType_, o.ImageType);
    SelectText(sSkinSelector1_, o.BorderSkinName);
}

// Turns a box's selection into a DeviceChoice, falling back to the stored one. If the stored
// printer is switched off today and the box has no selection, pressing OK writes the old name back
// and does not lose it.
DeviceChoice TSetupOptions::chosen(QComboBox* box, const DeviceChoice& stored) const
{
    // Before the lists arrive, or with the stored device gone, the stored
    // choice stays as it is.
    if (!devicesListed_ || box->currentIndex() < 0)
        return stored;
    // Filled in field order: name, device, index. The device stays empty for printers.
    DeviceChoice c{box->currentText().trimmed(), QString(), box->currentIndex()};
    // The scanner box was filled from devices_.scanners in the same order, so the row number finds
    // the entry whose name is to be opened. Sorting or filtering the box would break that link.
    if (box == cbScanner_)
        c.device = devices_.scanners.value(box->currentIndex()).name;
    return c;
}

// Can be called at any time after construction, also before the device lists arrive. It reads
// controls whether enabled or not, so an ignore time stays in the result when its check box is
// off. Nothing is checked or corrected here.
ProgramOptions TSetupOptions::Values() const
{
    ProgramOptions o;
    o.DateFormat = cmbDateFormat_->currentText();
    o.DateSeparator = cmbDateSep_->currentText();
    o.GRowCount = growCount_->value();
    o.OverTimeUnit = overTimeUnit_->value();
    o.OverTimeScale = overTimeScale_->value();
    o.HOverTimeScale = hOverTimeScale_->value();
    o.LeaveEarly = leaveEarly_->isChecked();
    o.TimeAM_PM = timeAmPm_->isChecked();
    o.PrintNeedAdminPassword = chPrintAdminPassword_->isChecked();
    o.maxPrintCount = QString::number(xmaxPrintCount_->value());
    o.PrintPassword = xPrintPassword_->text();
    o.ShowallTableField = chShowallTableField_->isChecked();
    o.ShowAllCardDesignData = chShowAllCardDesignData_->isChecked();
    o.IgnoreTransbef = chkIgnoreIn_->isChecked();
    o.IgnoreTransbefTime = TimeText(ignoreTransbefTime_);
    o.ClockReset = clockReset_->isChecked();
    o.KeepTransFile = keepTransFile_->isChecked();
    o.UseSerialAmano = useSerialAmano_->isChecked();
    o.UseBeginEndShifts = useBeginEndShifts_->isChecked();
    o.BadgeDigits = badgeDigits_->value();
    o.MaxBadgeDigits = maxBadgeDigits_->value();
    o.BadgeOffset = badgeOffset_->value();
    // If no button were checked, BadgeSeq would keep its default of 0, Auto.
    for (int i = 0; i < 3; ++i)
        if (badgeSeq_[size_t(i)]->isChecked())
            o.BadgeSeq = i;
    o.BadgeSeqStart = babgeseqStart_->text();
    o.AlphaNumericBabge = alphaNumeric_->isChecked();
    o.AutoPoll = chkAutoPoll_->isChecked();
    for (size_t i = 0; i < 7; ++i)
        o.AutPDays[i] = days_[i]->isChecked();
    o.AutoPExecT = TimeText(autoPollTime_);
    o.AutoPExecM = autoPollTimeM_->text();
    // Until the search finishes, these three return the loaded choices, so a quick OK does not
    // wipe the stored devices.
    o.DefaultPrinter = chosen(cbDefaultPrinter_, loaded_.DefaultPrinter);
    o.CardPrinter = chosen(cbCardPrinter_, loaded_.CardPrinter);
    o.Scanner = chosen(cbScanner_, loaded_.Scanner);
    o.CameraFileExe = xCamraFile_->text();
    o.CameraImageFolder = xCameraImageFolder_->text();
    o.ResizeImageBeforeSave = chlbAllowresize_->isChecked();
    o.ImageWidth = xW_->text();
    o.ImageHeight = xH_->text();
    o.ImageType = lstImageType_->currentText();
    o.BorderSkinName = sSkinSelector1_->currentText();
    return o;
}

// Runs once the search has finished and makes the device boxes usable. The selection is taken from
// loaded_, the choices as they were when the dialog opened.
void TSetupOptions::fillDevices(const AttachedDevices& found)
{
    // Kept as a member because chosen() later looks up a scanner's device name by its row; the box
    // itself holds only the display text.
    devices_ = found;
    for (QComboBox* box : {cbDefaultPrinter_, cbCardPrinter_}) {
        box->clear();
        box->addItems(found.printers);
        box->setPlaceholderText(found.printers.isEmpty() ? Cap("لا توجد طابعات", "No printers")
                                                         : Cap("لم يتم الاختيار", "None chosen"));
    }
    // The index is set explicitly after filling, so the selection does not depend on what the box
    // picks by itself when items are added. An index of -1 leaves the box empty with its "None
    // chosen" text, and chosen() then keeps the stored device.
    cbDefaultPrinter_->setCurrentIndex(FindPrinter(found.printers, loaded_.DefaultPrinter));
    cbCardPrinter_->setCurrentIndex(FindPrinter(found.printers, loaded_.CardPrinter));
    cbScanner_->clear();
    for (const devices::ScannerDevice& d : found.scanners)
        cbScanner_->addItem(d.displayText());
    cbScanner_->setPlaceholderText(found.scanners.isEmpty() ? Cap("لا يوجد ماسح ضوئي", "No scanner")
                                                            : Cap("لم يتم الاختيار", "None chosen"));
    cbScanner_->setCurrentIndex(FindScanner(found.scanners, loaded_.Scanner));
    // Raised only after the boxes and devices_ are complete, as chosen() starts trusting the
    // selections from here on. It precedes the signal so that a listener calling Values() already
    // gets the listed devices.
    devicesListed_ = true;
    emit devicesListed();
}

// Reads the controls once, so the values that are checked are the very ones that are stored.
void TSetupOptions::OkClick()
{
    const ProgramOptions values = Values();
    const OptionsRefusal refusal = CheckProgramOptions(values);
    if (refusal) {
        // Brings up the tab holding the refused value before the message appears, so the user sees
        // what it refers to.
        pc_->setCurrentIndex(int(refusal.page));
        ShowMsg(refusal.text);
        return;
    }
    QString error;
    // On failure the dialog stays open with the typed values intact, and skinAtOpen_ is left as it
    // was, so Cancel still takes back a tried skin.
    if (!StoreProgramOptions(values, &error)) {
        ShowError(error);
        return;
    }
    // The active skin now counts as the accepted one, so a later reject() would not switch away
    // from it.
    skinAtOpen_ = ActiveSkinName();
    accept();
}

// Reached from the Cancel button, from Esc and from closing the window, since QDialog sends these
// through reject(). The skin is compared first so that an unchanged one is not applied again.
void TSetupOptions::reject()
{
    // Esc stores nothing, a skin tried on included.
    if (ActiveSkinName() != skinAtOpen_)
        ActivateSkin(skinAtOpen_);
    QDialog::reject();
}

void ShowOptions()
{
    // Never offer (and store) settings the server did not just give: an OK
    // would write them over the site's.
    ForgetGeneralSettings();
    // The old settings are dropped before this load, so the test that follows speaks for this
    // attempt and not for an earlier successful one.
    LoadGeneralSettings(0, 0);
    if (!GeneralSettingsLoaded()) {
        ShowError(LangText(QStringLiteral("تعذر قراءة الإعدادات من الخادم."),
                           QStringLiteral("The settings could not be read from the server.")));
        return;
    }
    // Lives on the stack, so it is freed on return, after its destructor has waited for any
    // running search. activeWindow() may be null, in which case the dialog simply has no owner.
    // The result of exec() is not needed, because OkClick() has already stored the values.
    TSetupOptions dialog(QApplication::activeWindow());
    dialog.exec();
}

} // namespace prismara
