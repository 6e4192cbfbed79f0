/*
 * Exercises Tx11Form, a helper attached to a window that switches its language and mirrors it,
 * keeps its placement in the settings, paints a texture, guards unsaved data and runs opening and
 * closing hooks. A typical test builds a SampleForm, attaches the helper, sets options and hooks,
 * and then calls Loaded, which applies language and placement; showing, activating and closing the
 * form trigger the rest. Placement passes from one form to the next through the settings, and
 * refusals are read back from the log. Results that arrive through the event loop are waited for.
 */
#include "UiTestSupport.h"

#include "framework/controls/db/Tx11MemoryDataSource.h"
#include "framework/core/IniSettings.h"
#include "platform/dataset/ClientDataSet.h"
#include "framework/ui/SilentAbort.h"
#include "framework/ui/Tx11Form.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace prismara {
namespace {

using testing::UiTest;

class Tx11FormTest : public UiTest {};

// A small form laid out by position, with one group holding a label, one
// laid-out row, and a menu action.
struct SampleForm {
    // The designed direction is the one the coordinates below are meant for; the helper mirrors
    // when the shown direction differs from it.
    explicit SampleForm(Qt::LayoutDirection designed = Qt::LeftToRight)
    {
        form->setObjectName(QStringLiteral("CardForm"));
        form->setLayoutDirection(designed);
        form->setWindowTitle(QStringLiteral("Cards"));
        form->resize(400, 300);
        button->setGeometry(10, 20, 80, 30);
        group->setGeometry(100, 50, 200, 100);
        label->setGeometry(5, 5, 50, 20);
        row->setGeometry(0, 200, 400, 40);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->addWidget(rowButton);
        action->setObjectName(QStringLiteral("ActPrint"));
    }
    // The form may already be gone through FoAutoFree; the QPointer is then null and the delete
    // does nothing.
    ~SampleForm() { delete form.data(); }

    // Must stay the first member: members are initialised in declaration order and the widgets
    // below take form as parent.
    QPointer<QWidget> form = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("Save"), form);
    QGroupBox* group = new QGroupBox(form);
    QLabel* label = new QLabel(group);
    QWidget* row = new QWidget(form);
    QPushButton* rowButton = new QPushButton(row);
    QAction* action = new QAction(form);
};

// Leaves Loaded to the caller, so that options, hooks and the language lock can be set before they
// are applied. The menu entry is spelled actprint, so the tests also show that ActPrint is matched
// without regard to case.
Tx11Form* Attach(SampleForm& sample)
{
    auto* fx = new Tx11Form(sample.form);
    fx->BiStrings().Add(1, QStringLiteral("حفظ"), QStringLiteral("Save"));
    fx->SetCaption_a(QStringLiteral("البطاقات"));
    fx->SetCaption_e(QStringLiteral("Cards"));
    fx->BiMenuItems().Add(QStringLiteral("actprint"), QStringLiteral("طباعة"), QStringLiteral("Print"));
    return fx;
}

TEST_F(Tx11FormTest, LoadingSwitchesToTheInterfaceLanguageAndMirrors)
{
    // Mirroring follows from a difference between designed and shown direction, not from Arabic as
    // such: a form designed right to left is mirrored for English and left alone for Arabic. A
    // locked form keeps its designed direction.
    const struct {
        bool arabicUi;
        Qt::LayoutDirection designed;
        bool locked;
        Qt::LayoutDirection shown;
        bool mirrored;
    } cases[] = {
        {false, Qt::LeftToRight, false, Qt::LeftToRight, false},
        {true, Qt::LeftToRight, false, Qt::RightToLeft, true},
        {false, Qt::RightToLeft, false, Qt::LeftToRight, true},
        {true, Qt::RightToLeft, false, Qt::RightToLeft, false},
        {true, Qt::LeftToRight, true, Qt::LeftToRight, false},
    };
    for (const auto& c : cases) {
        UseArabic(c.arabicUi);
        SampleForm sample(c.designed);
        Tx11Form* fx = Attach(sample);
        fx->SetLangLocked(c.locked);
        fx->Loaded();
        const bool arabic = c.shown == Qt::RightToLeft;
        SCOPED_TRACE(::testing::Message() << "arabicUi " << c.arabicUi << " designed " << c.designed);
        EXPECT_EQ(sample.form->layoutDirection(), c.shown);
        EXPECT_EQ(sample.label->layoutDirection(), c.shown);
        EXPECT_EQ(fx->Language(), c.shown);
        // A mirrored x is parent width - x - own width: 400 - 10 - 80 = 310 for the button.
        EXPECT_EQ(sample.button->x(), c.mirrored ? 310 : 10);
        // The group lies in the middle, 400 - 100 - 200 = 100, so mirroring does not move it.
        EXPECT_EQ(sample.group->x(), c.mirrored ? 100 : 100);
        // Children mirror inside their own parent: 200 - 5 - 50 = 145.
        EXPECT_EQ(sample.label->x(), c.mirrored ? 145 : 5);
        EXPECT_EQ(sample.row->x(), 0);
        if (!c.locked) {
            EXPECT_EQ(sample.form->windowTitle(), arabic ? QStringLiteral("البطاقات") : QStringLiteral("Cards"));
            EXPECT_EQ(sample.action->text(), arabic ? QStringLiteral("طباعة") : QStringLiteral("Print"));
        }
        // Depends on the interface language even for a locked form, so the last case expects
        // Arabic text in a left-to-right form.
        EXPECT_EQ(fx->BiString(1), c.arabicUi ? QStringLiteral("حفظ") : QStringLiteral("Save"));
    }
}

TEST_F(Tx11FormTest, SwitchingBackRestoresPositionsAndTexts)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    fx->Loaded();
    sample.form->show();

    UseArabic(true);
    fx->SetLanguage(Qt::RightToLeft);
    EXPECT_EQ(sample.button->x(), 310);
    EXPECT_EQ(fx->BiString(1), QStringLiteral("حفظ"));
    EXPECT_EQ(sample.action->text(), QStringLiteral("طباعة"));

    fx->SetLanguage(Qt::RightToLeft); // the same language again changes nothing
    // A second mirroring would have put the button back at 10.
    EXPECT_EQ(sample.button->x(), 310);
    EXPECT_TRUE(sample.form->isVisible());

    UseArabic(false);
    fx->SetLanguage(Qt::LeftToRight);
    EXPECT_EQ(sample.button->x(), 10);
    EXPECT_EQ(sample.label->x(), 5);
    EXPECT_EQ(sample.form->windowTitle(), QStringLiteral("Cards"));
    EXPECT_EQ(fx->BiString(1), QStringLiteral("Save"));
    EXPECT_TRUE(sample.form->isVisible());
}

TEST_F(Tx11FormTest, ActiveFormAnnouncesItsLanguageChange)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    int announced = 0;
    QObject::connect(fx, &Tx11Form::LangChange, fx, [&](Tx11Form* sender) {
        EXPECT_EQ(sender, fx);
        ++announced;
    });
    sample.form->show(); // the first showing finishes the set-up by itself
    sample.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sample.form));
    EXPECT_EQ(sample.action->text(), QStringLiteral("Print"));
    // The form is active by now and the repeated call changes no language, so the two calls make
    // one announcement.
    fx->SetLanguage(Qt::RightToLeft);
    fx->SetLanguage(Qt::RightToLeft);
    EXPECT_EQ(announced, 1);
}

TEST_F(Tx11FormTest, TexturePaintsTheBackground)
{
    for (bool tile : {false, true}) {
        QWidget form;
        form.resize(40, 30);
        Tx11Form* fx = new Tx11Form(&form);
        // Smaller than the 40 by 30 form, so a single unscaled copy at the top left would not
        // reach the pixel at 38,28.
        QPixmap red(7, 5);
        red.fill(Qt::red);
        fx->SetTexture(red);
        fx->SetTile(tile);
        fx->Loaded();
        const QImage shot = form.grab().toImage();
        EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::red)) << "tile " << tile;
        EXPECT_EQ(shot.pixelColor(38, 28), QColor(Qt::red)) << "tile " << tile;
    }
}

TEST_F(Tx11FormTest, OnlyOneHelperPerForm)
{
    SampleForm sample;
    new Tx11Form(sample.form);
    // The first helper still holds the form, so this constructor throws; the null form on the next
    // line fails for a different reason, as the two log entries show.
    EXPECT_THROW(Tx11Form second(sample.form), EAbortSilent);
    EXPECT_THROW(Tx11Form none(nullptr), EAbortSilent);
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("ShowError: .Create: Only one TxForm class is allowed for each form."),
                                       QStringLiteral("ShowError: .Create: Only Allowed for TForm classes.")}));
}

// Opens a form with the given options, runs act on it while shown, and
// destroys it (which saves its placement).
void OpenAndClose(TxFormOptions options, const std::function<void(QWidget&)>& act)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    fx->SetOptions(options);
    fx->Loaded();
    sample.form->show();
    // Delivers the events of showing first, so that act works on a settled window; the second call
    // delivers what act caused before the form is destroyed.
    QApplication::processEvents();
    act(*sample.form);
    QApplication::processEvents();
}

// Returns a dash for a missing key, so that it cannot be mistaken for a stored empty text.
QString Ini(const char* key)
{
    return ReadIniSetting(QStringLiteral("CardForm.Fx"), QString::fromLatin1(key), QStringLiteral("-")).toString();
}

TEST_F(Tx11FormTest, PlacementIsSavedOnDestructionAndRestored)
{
    const TxFormOptions keep = FoSavePosition | FoSaveSize;
    OpenAndClose(keep, [](QWidget& form) {
        form.move(100, 50);
        form.resize(640, 480);
    });
    EXPECT_EQ(Ini("Left"), QStringLiteral("100"));
    EXPECT_EQ(Ini("Top"), QStringLiteral("50"));
    EXPECT_EQ(Ini("Width"), QStringLiteral("640"));
    EXPECT_EQ(Ini("Height"), QStringLiteral("480"));
    EXPECT_EQ(Ini("Maximized").toLower(), QStringLiteral("false"));

    OpenAndClose(keep, [](QWidget& form) {
        EXPECT_EQ(form.pos(), QPoint(100, 50));
        EXPECT_EQ(form.size(), QSize(640, 480));
    });
}

TEST_F(Tx11FormTest, MaximizedFormReopensMaximizedWithItsNormalSize)
{
    const TxFormOptions keep = FoSavePosition | FoSaveSize;
    OpenAndClose(keep, [](QWidget& form) {
        form.setGeometry(120, 80, 500, 400);
        // Lets the normal geometry arrive before maximizing; its width of 500 is what must be
        // stored, not that of the maximized window.
        QApplication::processEvents();
        form.showMaximized();
    });
    EXPECT_EQ(Ini("Maximized").toLower(), QStringLiteral("true"));
    EXPECT_EQ(Ini("Width"), QStringLiteral("500"));
    OpenAndClose(keep, [](QWidget& form) { EXPECT_TRUE(form.isMaximized()); });
}

TEST_F(Tx11FormTest, StoredPlacementIsCentredParsedAndClamped)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Centring leaves half the spare width at the left but a third of the spare height above: on a
    // 1920 by 1080 screen, 1520 / 2 = 760 and 780 / 3 = 260. It uses the full screen, whereas the
    // clamped cases below expect the available area.
    const QPoint centred((screen.width() - 400) / 2, (screen.height() - 300) / 3);
    // A stored 0,0 is treated like no position. Text such as 1e3 is not taken as a number, so that
    // form is centred at its built size. QRect::right() is one less than the outer edge, hence the
    // + 1 in the pulled-back case: the form's right side ends flush with the available area.
    const struct {
        const char* what;
        TxFormOptions options;
        QString left, top, width, height;
        QRect expected;
    } cases[] = {
        {"kept", FoSavePosition | FoSaveSize, "30", "40", "420", "310", QRect(30, 40, 420, 310)},
        {"at 0,0 is centred", FoSavePosition | FoSaveSize, "0", "0", "400", "300", QRect(centred, QSize(400, 300))},
        {"auto-centre wins", FoAutoCenter | FoSavePosition | FoSaveSize, "30", "40", "400", "300",
         QRect(centred, QSize(400, 300))},
        {"unreadable texts fall back", FoSavePosition | FoSaveSize, "left", "1e3", "wide", "", QRect(centred, QSize(400, 300))},
        {"off the screen is pulled back", FoSavePosition | FoSaveSize, "5000", "-900", "300", "200",
         QRect(avail.right() + 1 - 300, avail.top(), 300, 200)},
        {"larger than the screen shrinks", FoSavePosition | FoSaveSize, "10", "10", "99999", "99999", avail},
    };
    for (const auto& c : cases) {
        const QString section = QStringLiteral("CardForm.Fx");
        WriteIniSetting(section, QStringLiteral("Left"), c.left);
        WriteIniSetting(section, QStringLiteral("Top"), c.top);
        WriteIniSetting(section, QStringLiteral("Width"), c.width);
        WriteIniSetting(section, QStringLiteral("Height"), c.height);
        WriteIniSetting(section, QStringLiteral("Maximized"), QStringLiteral("False"));
        SampleForm sample;
        Tx11Form* fx = Attach(sample);
        fx->SetOptions(c.options);
        fx->Loaded();
        EXPECT_EQ(QRect(sample.form->pos(), sample.form->size()), c.expected) << c.what;
    }
}

TEST_F(Tx11FormTest, ClampToScreens)
{
    const QList<QRect> two{QRect(0, 0, 1000, 800), QRect(1000, 0, 800, 600)};
    // The screen with the larger overlap is chosen, then the rectangle is moved inside and shrunk
    // if needed. At x 900 a width of 300 has 100 on the first screen and 200 on the second, so it
    // moves to 1000; at x 800 it has 200 on the first and moves left to 1000 - 300 = 700. The
    // rectangle at -500,-500 overlaps neither and lands on the first.
    const struct {
        QRect in, out;
    } cases[] = {
        {QRect(10, 10, 100, 100), QRect(10, 10, 100, 100)},
        {QRect(1500, 100, 200, 100), QRect(1500, 100, 200, 100)},
        {QRect(1700, 550, 200, 100), QRect(1600, 500, 200, 100)},
        {QRect(-500, -500, 100, 100), QRect(0, 0, 100, 100)},
        {QRect(900, 10, 300, 100), QRect(1000, 10, 300, 100)},
        {QRect(600, 10, 300, 100), QRect(600, 10, 300, 100)},
        {QRect(800, 10, 300, 100), QRect(700, 10, 300, 100)},
        {QRect(1100, 0, 900, 900), QRect(1000, 0, 800, 600)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampToScreens(c.in, two), c.out) << c.in.x() << "," << c.in.y();
    // Without screens there is nothing to clamp to and the rectangle comes back unchanged.
    EXPECT_EQ(ClampToScreens(QRect(1, 2, 3, 4), {}), QRect(1, 2, 3, 4));
}

TEST_F(Tx11FormTest, UnsavedDataGuardRefusesToClose)
{
    // Both the option and modified data are needed to refuse closing. A refusal logs the data
    // source's name and then the message in the language set for the row.
    const struct {
        TxFormOptions options;
        bool modified;
        bool arabicForm;
        bool closes;
        QStringList log;
    } cases[] = {
        {FoCheckModified, false, false, true, {}},
        {FoCheckModified, true, false, false,
         {QStringLiteral("ShowError: QryCards"), QStringLiteral("Please save or cancel changes first.")}},
        {FoCheckModified, true, true, false,
         {QStringLiteral("ShowError: QryCards"), QStringLiteral("من فضلك قم بحفظ أو إهمال التعديلات أولاً.")}},
        {FoAutoCenter, true, false, true, {}},
    };
    for (const auto& c : cases) {
        // LogLines is compared with the whole log, so a refusal logged for an earlier row must go.
        QFile::remove(LogFileName());
        UseArabic(c.arabicForm);
        SampleForm sample;
        Tx11Form* fx = Attach(sample);
        fx->SetOptions(c.options);
        QObject dataset;
        dataset.setObjectName(QStringLiteral("QryCards"));
        fx->RegisterDataSource(&dataset, [&] { return c.modified; });
        fx->Loaded();
        sample.form->show();
        EXPECT_EQ(sample.form->close(), c.closes);
        EXPECT_EQ(sample.form->isVisible(), !c.closes);
        EXPECT_EQ(LogLines(), c.log);
    }
}

// Datasets and data sources the form owns are found without registration.
TEST_F(Tx11FormTest, OwnedDataIsGuardedWithoutRegistration)
{
    enum Owned { MemorySource, ClientData };
    const struct {
        Owned kind;
        bool editing;
        bool closes;
    } cases[] = {{MemorySource, true, false}, {MemorySource, false, true}, {ClientData, true, false},
                 {ClientData, false, true}};
    for (const auto& c : cases) {
        QFile::remove(LogFileName());
        UseArabic(false);
        SampleForm sample;
        Tx11Form* fx = Attach(sample);
        fx->SetOptions(FoCheckModified);
        // Owned through a group box, as data objects on a panel are.
        if (c.kind == MemorySource) {
            auto* source = new Tx11MemoryDataSource(sample.group);
            source->setObjectName(QStringLiteral("SrcCards"));
            source->addField(QStringLiteral("Name"), TxFieldKind::Text);
            source->addRow({QStringLiteral("Sara")});
            source->open();
            if (c.editing) {
                // The row is left in edit mode with a changed value, which counts as unsaved; a
                // source that is merely open does not.
                source->edit();
                source->setValue(QStringLiteral("Name"), QStringLiteral("Mona"));
            }
        } else {
            auto* data = new dataset::ClientDataSet(sample.form);
            data->setObjectName(QStringLiteral("SrcCards"));
            data->addField({QStringLiteral("Name"), dataset::FieldType::String, 20});
            data->createDataSet();
            data->append();
            data->setValue(QStringLiteral("Name"), QStringLiteral("Sara"));
            // Until post is called the appended row is pending and blocks closing.
            if (!c.editing)
                data->post();
        }
        fx->Loaded();
        sample.form->show();
        EXPECT_EQ(sample.form->close(), c.closes) << c.kind << c.editing;
        const QStringList refused{QStringLiteral("ShowError: SrcCards"),
                                  QStringLiteral("Please save or cancel changes first.")};
        EXPECT_EQ(LogLines(), c.closes ? QStringList() : refused);
    }
}

TEST_F(Tx11FormTest, FirstActivationRefreshesOwnedDataSources)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    fx->SetOptions(FoAutoCenter | FoRefreshData);
    struct CountingSource : Tx11MemoryDataSource {
        using Tx11MemoryDataSource::Tx11MemoryDataSource;
        // Counts instead of reloading, so the test sees whether the helper asked for a refresh.
        void refresh() override { ++refreshes; }
        int refreshes = 0;
    };
    auto* clean = new CountingSource(sample.form);
    auto* edited = new CountingSource(sample.form);
    for (CountingSource* source : {clean, edited}) {
        source->addField(QStringLiteral("Name"), TxFieldKind::Text);
        source->addRow({QStringLiteral("Sara")});
        source->open();
    }
    // Entering edit mode is enough to be skipped by the refresh, even with no value changed.
    edited->edit();
    fx->Loaded();
    sample.form->show();
    sample.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sample.form));
    EXPECT_EQ(clean->refreshes, 1);
    EXPECT_EQ(edited->refreshes, 0);
}

TEST_F(Tx11FormTest, EscapeInADialogPassesTheGuard)
{
    for (bool modified : {true, false}) {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("EditDialog"));
        Tx11Form* fx = new Tx11Form(&dialog);
        fx->SetOptions(FoCheckModified);
        QObject dataset;
        dataset.setObjectName(QStringLiteral("QryCards"));
        fx->RegisterDataSource(&dataset, [&] { return modified; });
        fx->Loaded();
        dialog.show();
        // QDialog answers Escape with reject(), not close(), so the guard must cover that route
        // too.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.isVisible(), modified);
    }
}

TEST_F(Tx11FormTest, BeforeCloseMayKeepTheFormOpen)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    bool refuse = true;
    // Captures refuse by reference, so the one hook first blocks the closing and later lets it
    // pass.
    fx->SetBeforeClose([&](QWidget*, bool& cancel) { cancel = refuse; });
    fx->Loaded();
    sample.form->show();
    EXPECT_FALSE(sample.form->close());
    refuse = false;
    EXPECT_TRUE(sample.form->close());
}

TEST_F(Tx11FormTest, BeforeOpenRunsAtEachShowingUnlessTheFormWasActivated)
{
    // Two showings follow: with FoSaveSize the hook runs at both, with FoAutoCenter it runs once.
    const struct {
        TxFormOptions options;
        int calls;
    } cases[] = {{FoSaveSize, 2}, {FoAutoCenter, 1}};
    for (const auto& c : cases) {
        SampleForm sample;
        Tx11Form* fx = Attach(sample);
        fx->SetOptions(c.options);
        int calls = 0;
        fx->SetBeforeOpen([&](QWidget* form, bool&) {
            EXPECT_EQ(form, sample.form.data());
            ++calls;
        });
        fx->Loaded();
        for (int i = 0; i < 2; ++i) {
            sample.form->show();
            sample.form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(sample.form));
            sample.form->hide();
        }
        EXPECT_EQ(calls, c.calls) << "options " << int(c.options);
    }
}

TEST_F(Tx11FormTest, FirstActivationRefreshesUnmodifiedDataOnce)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    fx->SetOptions(FoAutoCenter | FoRefreshData);
    QObject clean, edited, failing;
    int cleanRefreshes = 0, editedRefreshes = 0, afterFailure = 0;
    // Registered first, so its exception would stop the later refreshes if it were not contained.
    fx->RegisterDataSource(&failing, [] { return false; }, [] { throw std::runtime_error("offline"); });
    fx->RegisterDataSource(&clean, [] { return false; }, [&] { ++cleanRefreshes; });
    fx->RegisterDataSource(&edited, [] { return true; }, [&] { ++editedRefreshes; });
    // A second registration of the same object adds a callback instead of replacing the first;
    // both counters reach 1.
    fx->RegisterDataSource(&clean, [] { return false; }, [&] { ++afterFailure; });
    fx->Loaded();
    // The second round shows that a repeated activation does not refresh again.
    for (int i = 0; i < 2; ++i) {
        sample.form->show();
        sample.form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sample.form));
        sample.form->hide();
    }
    EXPECT_EQ(cleanRefreshes, 1);
    EXPECT_EQ(editedRefreshes, 0);
    EXPECT_EQ(afterFailure, 1);
}

TEST_F(Tx11FormTest, CancelledOpeningClosesTheForm)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    fx->SetBeforeOpen([](QWidget*, bool& cancel) { cancel = true; });
    fx->Loaded();
    // Stands for a wait cursor set by the code opening the form; a cancelled opening must clear
    // it.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    sample.form->show();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The cancel takes effect later: the form is still visible when show returns and closes once
    // events run.
    EXPECT_TRUE(sample.form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sample.form->isVisible(); }));
}

TEST_F(Tx11FormTest, AutoFreeDeletesTheClosedForm)
{
    SampleForm sample;
    Tx11Form* fx = Attach(sample);
    fx->SetOptions(FoAutoFree);
    fx->Loaded();
    sample.form->show();
    sample.form->close();
    // Deletion may come later from the event loop, hence the wait; ~SampleForm then finds a null
    // pointer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sample.form.isNull(); }));
}

} // namespace
} // namespace prismara
