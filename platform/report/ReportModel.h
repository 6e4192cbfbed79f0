#pragma once

// The report model: a report holds named datasets, variables and pages; a page
// holds bands (report title, page header, master data, page footer) and the
// bands hold views (memo, picture, barcode, QR code). Lengths of views and
// bands are report units (96-dpi pixels); paper sizes and margins are
// millimetres. Property names follow the names the card code uses.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace prismara::report {

enum class ViewKind { Memo, Picture, Barcode, QRCode };

// Alignment of a view inside its band.
enum class ViewAlign { None, Left, Right, Top, Bottom, Client, Center, Width };

// Frame line styles; the ordinals 0..4 equal the pen styles of the designer.
enum class FrameStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Double = 5 };

struct TfrxFrame {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    FrameStyle Style = FrameStyle::Solid;
    QColor Color = Qt::black;
    double Width = 1.0;

    bool any() const { return Left || Top || Right || Bottom; }
    void setAll(bool on) { Left = Top = Right = Bottom = on; }
    bool operator==(const TfrxFrame&) const = default;
};

// Restriction flags a designer honours (they do not change printing).
enum Restriction : int { DontMove = 1, DontSize = 2, DontDelete = 4, DontEdit = 8 };

class TfrxView {
public:
    virtual ~TfrxView() = default;
    virtual ViewKind kind() const = 0;
    virtual std::unique_ptr<TfrxView> clone() const = 0;

    QRectF rect() const { return {Left, Top, Width, Height}; }

    QString Name;
    QString Description;
    QString Hint;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    ViewAlign Align = ViewAlign::None;
    TfrxFrame Frame;
    QColor Color;                // invalid: no fill
    int Restrictions = 0;        // Restriction flags
    QString DataSet;             // dataset user name of DataField
    QString DataField;
    bool Visible = true;

protected:
    TfrxView() = default;
    TfrxView(const TfrxView&) = default;
    TfrxView& operator=(const TfrxView&) = default;
};

template <class Derived, ViewKind K>
class ViewOf : public TfrxView {
public:
    static constexpr ViewKind Kind = K;
    ViewKind kind() const override { return K; }
    std::unique_ptr<TfrxView> clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

enum FontStyleBits : int { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

struct TfrxFont {
    QString Name = QStringLiteral("Arial");
    double Size = 10;            // points
    int Style = 0;               // FontStyleBits
    QColor Color = Qt::black;
    bool operator==(const TfrxFont&) const = default;
};

enum class TextHAlign { Left, Right, Center, Justify };
enum class TextVAlign { Top, Center, Bottom };
enum class MemoStretch { None, ActualHeight };

class TfrxMemoView : public ViewOf<TfrxMemoView, ViewKind::Memo> {
public:
    // The text may hold [Variable], [Field] or [DataSet."Field"] references;
    // nothing else is evaluated.
    QString Text;
    TfrxFont Font;
    TextHAlign HAlign = TextHAlign::Left;
    TextVAlign VAlign = TextVAlign::Top;
    bool RTLReading = false;
    bool WordWrap = true;
    bool Wysiwyg = false;
    int Rotation = 0;            // 0, 90, 180 or 270 degrees
    bool HideZeros = false;
    bool AutoWidth = false;
    MemoStretch StretchMode = MemoStretch::None;
};

class TfrxPictureView : public ViewOf<TfrxPictureView, ViewKind::Picture> {
public:
    bool Stretched = true;
    bool Center = false;
    bool KeepAspectRatio = true;
    bool Transparent = false;
    bool AutoSize = false;
    bool HightQuality = false;

    const QImage& picture() const { return m_picture; }
    // Encoded bytes the picture was loaded from (kept so that saving an
    // unchanged report writes the same bytes); empty for a set picture.
    const QByteArray& pictureBytes() const { return m_pictureBytes; }
    void setPicture(const QImage& image);
    // Takes encoded picture bytes (PNG, JPEG, BMP, ...); false when they are not a picture.
    bool setPictureBytes(const QByteArray& bytes);
    void clearPicture();

private:
    QImage m_picture;
    QByteArray m_pictureBytes;
};

class TfrxBarCodeView : public ViewOf<TfrxBarCodeView, ViewKind::Barcode> {
public:
    QString BarType = QStringLiteral("bcCode39");   // name, see BarcodeTypes.h
    QString Text;
    int Rotation = 0;
    bool ShowText = true;
};

struct TQRcodeParams {
    int PixelSize = 3;           // report units per module
    int Margin = 4;              // quiet zone, modules
    bool operator==(const TQRcodeParams&) const = default;
};

// A view that prints its text (UTF-8 in the code) as a QR code. Its size
// follows the code: (modules + 2 * Margin) * PixelSize units square.
class TfrxQRcode : public ViewOf<TfrxQRcode, ViewKind::QRCode> {
public:
    TfrxQRcode();
    QString Text;
    TQRcodeParams CodeParams;
};

template <class V>
V* viewCast(TfrxView* view) { return view && view->kind() == V::Kind ? static_cast<V*>(view) : nullptr; }
template <class V>
const V* viewCast(const TfrxView* view) { return view && view->kind() == V::Kind ? static_cast<const V*>(view) : nullptr; }

using ViewList = std::vector<std::unique_ptr<TfrxView>>;
ViewList cloneViews(const ViewList& views);

enum class BandKind { ReportTitle, PageHeader, MasterData, PageFooter };

class TfrxBand {
public:
    TfrxBand() = default;
    explicit TfrxBand(BandKind kind) : Kind(kind) {}
    TfrxBand(const TfrxBand& other);
    TfrxBand& operator=(const TfrxBand& other);
    TfrxBand(TfrxBand&&) noexcept = default;
    TfrxBand& operator=(TfrxBand&&) noexcept = default;

    template <class V>
    V& add()
    {
        Views.push_back(std::make_unique<V>());
        return static_cast<V&>(*Views.back());
    }

    BandKind Kind = BandKind::MasterData;
    QString Name;
    double Top = 0;              // design position only; layout stacks bands
    double Height = 0;
    QString DataSet;             // master data: the dataset user name
    ViewList Views;
};

enum class PageOrientation { Portrait, Landscape };
// Duplex choice of a page; the numbers are the stored design codes.
enum class DuplexMode { None = 0, Vertical = 1, Horizontal = 2, Simplex = 3 };

inline constexpr int kPaperCustom = 256;
inline constexpr int kPaperA4 = 9;

class TfrxReportPage {
public:
    TfrxReportPage() = default;
    TfrxReportPage(const TfrxReportPage& other);
    TfrxReportPage& operator=(const TfrxReportPage& other);
    TfrxReportPage(TfrxReportPage&&) noexcept = default;
    TfrxReportPage& operator=(TfrxReportPage&&) noexcept = default;

    // A standard paper (A4 = 9, A3 = 8, A5 = 11, Letter = 1, Legal = 5) in
    // the given orientation; false for an unknown code.
    bool setStandardPaper(int paperSize, PageOrientation orientation);
    // A custom paper of the given millimetres; the orientation is kept as told.
    void setCustomPaper(double widthMm, double heightMm, PageOrientation orientation);

    TfrxBand& addBand(BandKind kind, double height, const QString& dataSet = {});
    TfrxBand* findBand(BandKind kind);

    template <class V>
    V& add()
    {
        Views.push_back(std::make_unique<V>());
        return static_cast<V&>(*Views.back());
    }

    QString Name;
    int PaperSize = kPaperA4;
    double PaperWidth = 210;     // mm, as laid out (horizontal extent)
    double PaperHeight = 297;    // mm
    PageOrientation Orientation = PageOrientation::Portrait;
    double LeftMargin = 10;      // mm
    double RightMargin = 10;
    double TopMargin = 10;
    double BottomMargin = 10;
    DuplexMode Duplex = DuplexMode::None;
    QColor Color;                // invalid: none
    std::deque<TfrxBand> Bands;        // deque: references stay valid as bands are added
    ViewList Views;              // views placed directly on the page
};

struct ReportVariable {
    QString Name;
    QString Value;
    bool operator==(const ReportVariable&) const = default;
};

class TfrxReport {
public:
    void clear();
    TfrxReportPage& addPage();

    // Variables keep their order; names compare without regard to case.
    void setVariable(const QString& name, const QString& value);
    const ReportVariable* findVariable(const QString& name) const;

    // Calls fn for every view of every page and band, in file order.
    void forEachView(const std::function<void(TfrxView&)>& fn);
    void forEachView(const std::function<void(const TfrxView&)>& fn) const;

    QStringList DataSets;        // user names of the datasets the report uses
    std::vector<ReportVariable> Variables;
    std::deque<TfrxReportPage> Pages;  // deque: references stay valid as pages are added
};

} // namespace prismara::report
