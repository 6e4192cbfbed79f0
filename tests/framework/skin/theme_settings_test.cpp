/*
 * Checks that theme settings survive the way to the INI file and back, and that missing or
 * unreadable entries turn into defaults. Values pass between the global SetupData and the
 * MainTheme section, so each test starts from a reset record and its own folder. The last two
 * tests cover the plain conversions underneath: stored colour numbers to QColor, and a style name
 * or list position to a style number.
 */
#include "tests/support/AppFolderFixture.h"

#include "framework/core/AppPaths.h"
#include "framework/core/IniSettings.h"
#include "framework/skin/ThemeSettings.h"

#include <QFile>

using namespace prismara;

namespace {

// Every test here works through the global SetupData, so it is put back to its initial state on
// both sides of a test.
class ThemeSettingsTest : public AppFolderTest {
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        SetupData = TSetupDataRec();
    }
    void TearDown() override
    {
        SetupData = TSetupDataRec();
        AppFolderTest::TearDown();
    }
    // Writes the raw text of an entry, which lets a test store values that WriteThemeSettings
    // would not produce, such as "maybe" for a switch.
    static void put(const char* key, const QString& value)
    {
        IniFile(IniFileName()).writeString(QStringLiteral("MainTheme"), QString::fromLatin1(key), value);
    }
    // Gives an empty text when the log cannot be opened, for instance when nothing has been logged
    // yet.
    static QString logText()
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(ThemeSettingsTest, NoSectionGivesDefaults)
{
    // Values that differ from the defaults are set first, so the checks show that reading
    // overwrites the record even when the INI file has no theme section.
    SetupData.Maincolor = 1;
    SetupData.Flat = false;
    SetupData.Style = 0;
    ReadThemeSettings();
    const TSetupDataRec& s = SetupData;
    EXPECT_EQ(s.Maincolor, 0xFBF0E6);
    EXPECT_EQ(s.buttonColors, 0xF0FBFF);
    EXPECT_EQ(s.CornerRadius, 22);
    EXPECT_EQ(s.Rounding, 8);
    EXPECT_TRUE(s.Transparent);
    EXPECT_TRUE(s.Flat);
    EXPECT_FALSE(s.UseglassButton);
    EXPECT_EQ(s.MSStyleName, "Windows 10");
    EXPECT_EQ(s.MSStylei, 2);
    // Not stored by itself: "Windows 10" gives style number 20.
    EXPECT_EQ(s.Style, 20);
    EXPECT_EQ(s.BorderSkinName, "Air (internal)");
    // Only the face name of the default font text applies.
    EXPECT_EQ(s.fontbutton, FontSpec());
}

TEST_F(ThemeSettingsTest, WriteThenReadGivesEveryFieldBack)
{
    // An alias of the global record, not a copy.
    TSetupDataRec& s = SetupData;
    s.Maincolor = 0x123456;
    s.Tocolor = 0x0000FF;
    s.FromColor = 0xFF0000;
    s.buttonColors = 0x00FF00;
    s.Hovercolor = 0x010203;
    s.MenuBackground = clBtnFace; // a system colour survives too
    s.CornerRadius = 5;
    s.Rounding = 3;
    s.Transparent = false;
    s.Flat = false;
    s.fontbutton = TextToFont(QStringLiteral("DejaVu Sans,0,11,255,T,T,F,F"));
    s.MSStyleName = QStringLiteral("Office 2016 Gray");
    s.MSStylei = 11;
    // Deliberately out of step with MSStyleName. The style number is not written, and reading must
    // work it out again from "Office 2016 Gray", which gives 22.
    s.Style = 0;
    s.UseglassButton = true;
    s.BorderSkinName = QStringLiteral("Dark");
    // The copy is needed because s refers to SetupData, which is reset before the values are read
    // back.
    const TSetupDataRec written = s;
    WriteThemeSettings();

    // Clears the record so that whatever is compared below came from the file.
    SetupData = TSetupDataRec();
    ReadThemeSettings();
    TSetupDataRec expected = written;
    expected.Style = 22; // derived again from the name
    const TSetupDataRec& r = SetupData;
    EXPECT_EQ(r.Maincolor, expected.Maincolor);
    EXPECT_EQ(r.Tocolor, expected.Tocolor);
    EXPECT_EQ(r.FromColor, expected.FromColor);
    EXPECT_EQ(r.buttonColors, expected.buttonColors);
    EXPECT_EQ(r.Hovercolor, expected.Hovercolor);
    EXPECT_EQ(r.MenuBackground, expected.MenuBackground);
    EXPECT_EQ(r.CornerRadius, expected.CornerRadius);
    EXPECT_EQ(r.Rounding, expected.Rounding);
    EXPECT_EQ(r.Transparent, expected.Transparent);
    EXPECT_EQ(r.Flat, expected.Flat);
    EXPECT_EQ(r.fontbutton, expected.fontbutton);
    EXPECT_EQ(r.MSStyleName, expected.MSStyleName);
    EXPECT_EQ(r.MSStylei, expected.MSStylei);
    EXPECT_EQ(r.Style, expected.Style);
    EXPECT_EQ(r.UseglassButton, expected.UseglassButton);
    EXPECT_EQ(r.BorderSkinName, expected.BorderSkinName);

    IniFile ini(IniFileName());
    // Colours are stored as decimal text, so 0x123456 appears as 1193046.
    EXPECT_EQ(ini.readString("MainTheme", "SetupData.Maincolor"), QString::number(0x123456));
    EXPECT_EQ(ini.readString("MainTheme", "SetupData.Flat"), "False");
    EXPECT_EQ(ini.readString("MainTheme", "SetupData.fontbutton"), "DejaVu Sans,0,11,255,T,T,F,F");
    EXPECT_FALSE(ini.valueExists("MainTheme", "SetupData.Style"));
}

TEST_F(ThemeSettingsTest, BadValueFallsBackToItsDefaultAndIsLogged)
{
    put("SetupData.Maincolor", QStringLiteral("blue-ish"));
    put("SetupData.Hovercolor", QStringLiteral("255"));
    put("SetupData.Flat", QStringLiteral("maybe"));
    put("SetupData.Transparent", QStringLiteral("false"));
    put("SetupData.UseglassButton", QStringLiteral("TRUE"));
    // A leading dollar sign marks hexadecimal, so $10 is read as 16.
    put("SetupData.CornerRadius", QStringLiteral("$10"));
    ReadThemeSettings();
    // One bad entry costs only its own field: the entries around it are still read, and only the
    // bad ones are named in the log.
    EXPECT_EQ(SetupData.Maincolor, 0xFBF0E6);
    EXPECT_EQ(SetupData.Hovercolor, 255);
    EXPECT_TRUE(SetupData.Flat);
    EXPECT_FALSE(SetupData.Transparent);
    EXPECT_TRUE(SetupData.UseglassButton);
    EXPECT_EQ(SetupData.CornerRadius, 16);
    const QString log = logText();
    EXPECT_TRUE(log.contains("SetupData.Maincolor")) << log.toStdString();
    EXPECT_TRUE(log.contains("SetupData.Flat"));
    EXPECT_FALSE(log.contains("SetupData.Hovercolor"));
}

TEST(ThemeColor, StoredValuesAreBlueGreenRed)
{
    EXPECT_EQ(ColorFromWin(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromWin(0xFA0000), QColor(0, 0, 0xFA));
    EXPECT_EQ(ColorFromWin(0xFBF0E6), QColor(0xE6, 0xF0, 0xFB));
    // Blue goes into the highest byte: red 0x11, green 0x22 and blue 0x33 become 0x332211.
    EXPECT_EQ(WinFromColor(QColor(0x11, 0x22, 0x33)), 0x332211);
    EXPECT_TRUE(IsSystemColor(clWindow));
    // White is the largest plain colour and must not be mistaken for a system one.
    EXPECT_FALSE(IsSystemColor(0xFFFFFF));
}

TEST(MSStyleFromName, NamesIndexesAndFallbacks)
{
    struct Case {
        const char* name;
        int index;
        int expected;
    };
    // A known name wins over the index, whatever its letter case or surrounding spaces: "windows
    // 8" with index 5 is still 16. An empty or unknown name falls back to the index as a position
    // in the dialog's list, and an index outside the list ends at 20.
    const Case cases[] = {
        {"Windows 8", 0, 16},
        {"WINDOWS 8", 0, 16},
        {"windows 8", 5, 16},
        {"Windows 10", 2, 20},
        {"Terminal", 0, 12},
        {"Office 2013 Light gray", 0, 18},
        {"Office 2019 Black", 0, 26},
        {" Office 2010 Blue ", 0, 13},
        {"", 0, 11},          // empty name: the dialog's position 0, "Windows 7"
        {"", 15, 26},
        {"No such style", 3, 12},
        {"", -1, 20},        // nothing usable: "Windows 10"
        {"", 99, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MSStyleFromName(QString::fromLatin1(c.name), c.index), c.expected) << c.name << " " << c.index;
    // Sixteen names make 15 the last usable position, which is why 99 falls through. Reordering
    // this list would change what a stored index means.
    ASSERT_EQ(StyleNamesOfOptionsDialog().size(), 16);
    EXPECT_EQ(StyleNamesOfOptionsDialog().at(2), "Windows 10");
}

} // namespace
