/*
 * Builds a gallery page from a gradient caption bar, a grid over a small in-memory dataset and a
 * row of themed buttons. The dataset is defined, created, filled and moved back to its first
 * record before the grid takes it; the columns are then added by field name and adjusted by index.
 * The page is returned without a parent and owns the dataset, and its layouts adopt the widgets,
 * so the caller only has to place the page.
 */
#include "framework/gallery/ThemesPage.h"

#include "framework/grid/TsDBGridMod.h"
#include "framework/skin/PaintedControls.h"
#include "framework/skin/SkinnedButtons.h"
#include "framework/skin/SkinnedPanels.h"
#include "platform/dataset/ClientDataSet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

namespace {
QString U(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

QWidget* BuildThemesPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* caption = new TsGradientPanelMod;
    caption->setObjectName("FormCaption");
    caption->setCaption_a(U("بطاقات الموظفين"));
    caption->setCaption_e(U("Employee cards"));
    caption->setUseSkinColor(false);
    caption->setColor1(QColor(0, 0, 0xFA));
    caption->setColor2(QColor(0x40, 0x60, 0xE0));
    caption->setFontColor(Qt::white);
    caption->setFixedHeight(35);
    layout->addWidget(caption);

    using namespace dataset;
    auto* ds = new ClientDataSet(page);
    ds->setFields({{"Code", FieldType::Int32}, {"Name", FieldType::WideString, 40},
                   {"Department", FieldType::WideString, 30}, {"Printed", FieldType::Boolean},
                   {"Salary", FieldType::Int32}});
    ds->createDataSet();
    const char* names[] = {"Amal Haddad", "Omar Saleh", "Lina Farouk", "Yousef Nasser", "Sara Khalil",
                           "Hadi Mansour", "Rana Aziz"};
    // The bound has to match the seven names above. Rows 0, 3 and 6 are marked as printed, and the
    // departments alternate, starting with Operations.
    for (int i = 0; i < 7; ++i) {
        ds->append();
        ds->setValue("Code", 1001 + i);
        ds->setValue("Name", QString::fromLatin1(names[i]));
        ds->setValue("Department", i % 2 ? U("Finance") : U("Operations"));
        ds->setValue("Printed", i % 3 == 0);
        // Row 3 puts eight digits into a column only 60 wide; the other salaries rise by 350 a
        // row, from 4200 to 6300.
        ds->setValue("Salary", i == 3 ? 12345678 : 4200 + i * 350);
        ds->post();
    }
    // After the last append the current record is the seventh, so without this the grid would not
    // start at the top.
    ds->first();
    auto* grid = new TsDBGridMod;
    grid->setDataSet(ds);
    grid->setRowColorEven(QColor(0xF7, 0xFA, 0xFF));
    grid->setRowColorOdd(QColor(0xE8, 0xF0, 0xFB));
    struct Col {
        const char* field;
        const char* arabic;
        const char* english;
        int width;
    };
    // The part before the bar is the upper title level. Code and Name both have "Employee" there
    // and stand side by side, so keep them adjacent if the order changes.
    const Col cols[] = {{"Code", "الموظف|الرقم", "Employee|Code", 70},
                        {"Name", "الموظف|الاسم", "Employee|Name", 150},
                        {"Department", "القسم", "Department", 110},
                        {"Printed", "طبعت", "Printed", 60},
                        {"Salary", "الراتب", "Salary", 60}};
    for (const Col& c : cols) {
        GridColumn& column = grid->addColumn(QString::fromLatin1(c.field));
        column.title().setCaption_a(U(c.arabic));
        column.title().setCaption_e(U(c.english));
        column.setWidth(c.width);
        column.setMinWidth(40);
    }
    // The indexes follow the order of cols: 3 is Printed, 4 is Salary and 0 is Code. Reordering
    // the table means changing them too.
    grid->column(3).setBoolAsCheckbox(true);
    grid->column(4).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The codes were appended as 1001 to 1007, so the rows already stand in the order this setting
    // names.
    grid->column(0).setSortOrder(csoAsc);
    layout->addWidget(grid, 1);

    auto* buttons = new QHBoxLayout;
    auto* save = new TsSpeedButtonMod;
    save->setCaptions(U("حفظ"), U("Save"));
    save->setHotKey(0x4000 | 'S');
    auto* huge = new TsButtonMod;
    huge->setCaptions(U("طباعة البطاقة"), U("Print card"));
    auto* glass = new TMyAdvGlassButton;
    glass->setCaptions(U("معاينة"), U("Preview"));
    auto* curvy = new TMYCurvyPanelSmooth;
    curvy->setCaption_a(U("السمة"));
    curvy->setCaption_e(U("Theme"));
    curvy->setFixedSize(180, 40);
    buttons->addWidget(save);
    buttons->addWidget(huge);
    buttons->addWidget(glass);
    buttons->addStretch();
    buttons->addWidget(curvy);
    layout->addLayout(buttons);
    return page;
}

} // namespace prismara
