/*
 * Builds a window that shows the framework's controls on three tabs: entry controls, controls
 * bound to two in-memory sources, and the skinned page from BuildThemesPage. The constructor
 * stacks a header, a tool row, the tabs and the closing buttons. Captioned controls receive their
 * Arabic and English texts together when they are made, so switchLanguage only turns the layout
 * direction round and sets the window title again. The data page fills and opens each source
 * before it binds controls to it, and the window owns both sources.
 */
#include "GalleryWindow.h"
#include "framework/gallery/ThemesPage.h"

#include "framework/controls/Controls.h"
#include "framework/controls/db/Tx11DbButtons.h"
#include "framework/controls/db/Tx11DbControls.h"
#include "framework/controls/db/Tx11DbTreeView.h"
#include "framework/controls/db/Tx11MemoryDataSource.h"
#include "framework/core/Language.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace prismara {

namespace {

// The Arabic literals are UTF-8 bytes, so they have to be decoded as such to come out as letters.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The fixed size makes the captions of a page line up in one column. The label has no parent yet;
// the layout it is added to gives it one.
Tx11Label* Caption(const char* arabic, const char* english)
{
    auto* label = new Tx11Label;
    label->setCaptions(U(arabic), U(english));
    label->setFixedSize(140, 21);
    label->setAlignment(Qt::AlignLeft);
    return label;
}

} // namespace

GalleryWindow::GalleryWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("GalleryWindow");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    auto* header = new Tx11Panel;
    header->setCaptions(U("معرض عناصر الواجهة"), U("Framework controls gallery"));
    QFont big = MappedFont("Tahoma", 14, true);
    header->setFont_a(big);
    header->setFont_e(big);
    header->captionLabel()->setTextColor(QColor(0, 0, 128));
    header->setTextStyle(Tx3D);
    header->setGradFill(true);
    header->setFixedHeight(44);
    root->addWidget(header);

    auto* tools = new QHBoxLayout;
    auto* language = new Tx11SpeedButton;
    // The captions are crossed: the Arabic side reads "English" and the English side reads "عربي",
    // so the button names the language it switches to.
    language->setCaptions(U("English"), U("عربي"));
    language->setHints(U("التحويل إلى الإنجليزية"), U("Switch to Arabic"));
    language->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // The note on the entry page tells the user about this key, so the two have to change
    // together.
    language->setHotKey(118); // F7
    connect(language, &QAbstractButton::clicked, this, &GalleryWindow::switchLanguage);
    auto* error = new Tx11SpeedButton;
    error->setCaptions(U("عرض خطأ"), U("Show an error"));
    error->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    connect(error, &QAbstractButton::clicked, this, &GalleryWindow::reportSampleError);
    auto* menuButton = new Tx11BitBtn;
    menuButton->setCaptions(U("قائمة"), U("Menu"));
    auto* menu = new QMenu(menuButton);
    // A menu action has a single text, not a pair of captions, so both languages stand in it.
    menu->addAction(U("Print / طباعة"));
    menu->addAction(U("Export / تصدير"));
    menuButton->setPopupMenu(menu);
    tools->addWidget(language);
    tools->addWidget(error);
    tools->addWidget(menuButton);
    tools->addStretch();
    root->addLayout(tools);

    // Each sheet gets a layout of its own, and adding the built page to that layout makes the
    // sheet its parent, which then deletes it.
    m_pages = new Tx11PageControl;
    Tx11TabSheet* entry = m_pages->addSheet(U("إدخال البيانات"), U("Data entry"));
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->addWidget(buildEntryPage());
    Tx11TabSheet* data = m_pages->addSheet(U("مرتبطة بالبيانات"), U("Data-aware"));
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->addWidget(buildDataPage());
    Tx11TabSheet* themes = m_pages->addSheet(U("السمات"), U("Themes"));
    auto* themesLayout = new QVBoxLayout(themes);
    themesLayout->addWidget(BuildThemesPage());
    // Only the tabs have a stretch factor, so they take the spare height while the header and the
    // button rows keep theirs.
    root->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new Tx11BitBtn;
    ok->setCaptions(U("موافق"), U("Ok"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // 32847 is 32768 for Alt plus 79, the character code of the letter O.
    ok->setHotKey(32847); // Alt+O
    auto* close = new Tx11BitBtn;
    close->setCaptions(U("إغلاق"), U("Close"));
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // 27 is Esc, the key the note on the entry page gives for closing.
    close->setHotKey(27);
    connect(close, &QAbstractButton::clicked, this, &QWidget::close);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    root->addLayout(buttons);

    // The window title has no pair of captions, so it is set here for the starting language and
    // again on each switch.
    updateTitle();
    resize(760, 560);
}

QWidget* GalleryWindow::buildEntryPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    // Counts the rows filled so far: a caption goes into column 0, its control into column 1, and
    // the control's row++ moves on to the next line.
    int row = 0;

    auto* name = new Tx11Edit;
    // The setFixedSize with one number is the control's own; the one of QWidget takes a width and
    // a height, or a QSize.
    name->setFixedSize(3);
    name->setText(U("أحمد Ahmad"));
    grid->addWidget(Caption("الاسم", "Name"), row, 0);
    grid->addWidget(name, row++, 1);

    auto* number = new Tx11Edit;
    number->setDataEntry(DeInteger);
    number->setText("1024");
    grid->addWidget(Caption("رقم صحيح", "Whole number"), row, 0);
    grid->addWidget(number, row++, 1);

    auto* amount = new Tx11Edit;
    amount->setDataEntry(DeFloat);
    amount->setAsFloat(12.75);
    grid->addWidget(Caption("مبلغ", "Amount"), row, 0);
    grid->addWidget(amount, row++, 1);

    auto* time = new Tx11TimeEdit;
    time->setCheckTime(true);
    time->setText("08:30");
    grid->addWidget(Caption("وقت الحضور", "Arrival time"), row, 0);
    grid->addWidget(time, row++, 1);

    auto* picker = new Tx11EditButton;
    picker->setFixedSize(2);
    picker->setText("photo-0001.jpg");
    grid->addWidget(Caption("صورة", "Picture"), row, 0);
    grid->addWidget(picker, row++, 1);

    auto* gender = new Tx11FixedDropList;
    // The three lists run in step by position: the second entry is "أنثى", "Female" and the value
    // "F", which setData then uses. A new entry needs an item in each list.
    gender->setEntries({U("ذكر"), U("أنثى")}, {"Male", "Female"}, {"M", "F"});
    gender->setData("F");
    gender->setLimitToList(true);
    grid->addWidget(Caption("الجنس", "Gender"), row, 0);
    grid->addWidget(gender, row++, 1);

    auto* options = new Tx11GroupBox;
    options->setCaptions(U("خيارات الطباعة"), U("Printing options"));
    auto* optionsLayout = new QVBoxLayout(options);
    // The style and the two captions of a box are read by the same index, and the loop's bound of
    // 4 is written by hand, so a fifth box needs an entry in all three arrays and a higher bound.
    const TxCheckBoxStyles styles[] = {cbsStyle_1, cbsStyle_2, cbsStyle_3, cbsStyle_4};
    const char* arabic[] = {"طباعة الوجهين", "صورة ملونة", "إطار حول البطاقة", "تفعيل الرمز"};
    const char* english[] = {"Print both sides", "Colour picture", "Frame around the card",
                             "Enable the code"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new Tx11CheckBox;
        box->setCaptions(U(arabic[i]), U(english[i]));
        box->setStyle(styles[i]);
        // Boxes 0 and 2 start checked, "Print both sides" and "Frame around the card", so both
        // states are on view.
        box->setChecked(i % 2 == 0);
        box->setFixedHeight(20);
        optionsLayout->addWidget(box);
    }
    auto* front = new Tx11RadioButton;
    front->setCaptions(U("الوجه الأمامي"), U("Front side"));
    front->setChecked(true);
    auto* back = new Tx11RadioButton;
    back->setCaptions(U("الوجه الخلفي"), U("Back side"));
    optionsLayout->addWidget(front);
    optionsLayout->addWidget(back);
    // Six fields have been added, so row is 6 and the box spans rows 0 to 5 beside them. It has to
    // come after the last field for the span to fit.
    grid->addWidget(options, 0, 2, row, 1);

    auto* note = new Tx11Label;
    note->setCaptions(U("اضغط F7 لتغيير اللغة، Esc للإغلاق"), U("Press F7 to switch the language, Esc to close"));
    note->setTextStyle(TxShadow);
    note->setRectangle(true);
    note->setMinimumWidth(300);
    // The note fills row 6 across all three columns and leaves row at 7. The stretch given to that
    // empty row below takes the spare height and keeps the fields together at the top.
    grid->addWidget(note, row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* GalleryWindow::buildDataPage()
{
    m_people = new Tx11MemoryDataSource(this);
    m_people->addField("Name", TxFieldKind::Text);
    m_people->addField("Age", TxFieldKind::Integer);
    m_people->addField("Active", TxFieldKind::Boolean);
    m_people->addField("Gender", TxFieldKind::Text);
    // Values follow the order of the addField calls: Name, Age, Active, Gender. A field added in
    // between shifts the values needed in each row.
    m_people->addRow({U("سارة Sara"), 31, true, "F"});
    m_people->addRow({U("خالد Khalid"), 45, false, "M"});
    m_people->addRow({U("ليلى Layla"), 27, true, "F"});
    m_people->open();

    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* fields = new QGridLayout;
    int row = 0;
    auto* name = new Tx11dbEdit;
    name->setFixedSize(2);
    // The controls below share this one source and pick their part of it by field name, so the
    // names have to match those given to addField.
    name->setDataSource(m_people);
    name->setDataField("Name");
    fields->addWidget(Caption("الاسم", "Name"), row, 0);
    fields->addWidget(name, row++, 1);
    auto* age = new Tx11dbEdit;
    age->setDataSource(m_people);
    age->setDataField("Age");
    fields->addWidget(Caption("العمر", "Age"), row, 0);
    fields->addWidget(age, row++, 1);
    auto* gender = new Tx11dbFixedDropList;
    // The values "M" and "F" are the ones the rows above hold in Gender; the captions are only
    // what the user sees.
    gender->setEntries({U("ذكر"), U("أنثى")}, {"Male", "Female"}, {"M", "F"});
    gender->setDataSource(m_people);
    gender->setDataField("Gender");
    fields->addWidget(Caption("الجنس", "Gender"), row, 0);
    fields->addWidget(gender, row++, 1);
    auto* active = new Tx11dbCheckBox;
    active->setCaptions(U("فعّال"), U("Active"));
    active->setDataSource(m_people);
    active->setDataField("Active");
    fields->addWidget(active, row++, 1);
    auto* shown = new Tx11dbText;
    shown->setDataSource(m_people);
    // The text can take a different field for each language. Name holds both scripts in one value,
    // so it serves both sides.
    shown->setDataField_a("Name");
    shown->setDataField_e("Name");
    shown->setTextStyle(Tx3D);
    fields->addWidget(Caption("السجل الحالي", "Current record"), row, 0);
    fields->addWidget(shown, row++, 1);

    auto* actions = new QHBoxLayout;
    // One entry makes one button, in this order on screen, so a further action needs only a
    // further entry.
    const struct {
        TxActionType action;
        const char* arabic;
        const char* english;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {atFirst, "الأول", "First", QStyle::SP_MediaSkipBackward},
        {atPrior, "السابق", "Prior", QStyle::SP_MediaSeekBackward},
        {atNext, "التالي", "Next", QStyle::SP_MediaSeekForward},
        {atLast, "الأخير", "Last", QStyle::SP_MediaSkipForward},
        {atAdd, "إضافة", "Add", QStyle::SP_FileIcon},
        {atEdit, "تعديل", "Edit", QStyle::SP_FileDialogDetailedView},
        {atSave, "حفظ", "Save", QStyle::SP_DialogSaveButton},
        {atCancel, "إهمال", "Cancel", QStyle::SP_DialogCancelButton},
        {atDelete, "حذف", "Delete", QStyle::SP_TrashIcon},
    };
    for (const auto& b : buttons) {
        auto* button = new Tx11dbSpeedButton;
        button->setCaptions(U(b.arabic), U(b.english));
        button->setIcon(style()->standardIcon(b.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setDataSource(m_people);
        // No click handler is connected here: the button is given its source and its action, and
        // acting on a click is left to the button class.
        button->setDataAction(b.action);
        actions->addWidget(button);
    }
    actions->addStretch();
    // The buttons span the caption and control columns in row 5, and the empty row 6 takes the
    // stretch.
    fields->addLayout(actions, row++, 0, 1, 2);
    fields->setRowStretch(row, 1);
    // The fields and the tree share the width 3 to 2, as far as their minimum sizes allow: about
    // 450 and 300 out of 750.
    layout->addLayout(fields, 3);

    m_units = new Tx11MemoryDataSource(this);
    m_units->addField("Id", TxFieldKind::Integer);
    m_units->addField("Parent", TxFieldKind::Integer);
    m_units->addField("NameA", TxFieldKind::Text);
    m_units->addField("NameE", TxFieldKind::Text);
    // A child may come before its parent: unit 4 names 2, which is added next, and 2 names 1,
    // added after it. Unit 1 names 0, which is no row's Id, so it is the top; 2 and 3 belong under
    // it, 4 under 2 and 5 under 3.
    m_units->addRow({4, 2, U("قسم البطاقات"), "Card section"});
    m_units->addRow({2, 1, U("إدارة الموارد البشرية"), "Human resources"});
    m_units->addRow({1, 0, U("الإدارة العامة"), "Head office"});
    m_units->addRow({3, 1, U("الإدارة المالية"), "Finance"});
    m_units->addRow({5, 3, U("الرواتب"), "Payroll"});
    m_units->open();
    auto* tree = new Tx11dbTreeView;
    tree->setShowKey(true);
    tree->setFields("Id", "Parent", "NameA", "NameE");
    tree->setDataSource(m_units);
    layout->addWidget(tree, 2);
    return page;
}

void GalleryWindow::updateTitle()
{
    setWindowTitle(LangText(U("برنامج المعرض"), U("Prismara gallery")));
}

// The next direction is the opposite of the application's. The window needs its own call as well,
// because a widget whose direction was once set explicitly, as main does, no longer follows the
// application.
void GalleryWindow::switchLanguage()
{
    const Qt::LayoutDirection next =
        QApplication::layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    QApplication::setLayoutDirection(next);
    setLayoutDirection(next);
    updateTitle();
}

// Nothing has failed and no server is contacted: a fixed message in the current language is handed
// to ReportControlError to show how errors appear.
void GalleryWindow::reportSampleError()
{
    ReportControlError(LangText(U("تعذر الاتصال بالخادم. حاول مرة أخرى لاحقاً."),
                                U("The server could not be reached. Try again later.")),
                       nullptr);
}

} // namespace prismara
