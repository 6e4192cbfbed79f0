/*
 * Saves a report as XML and loads it back. Writing walks the report from data sets and variables
 * to pages, bands and views, leaving out many attributes that equal their defaults; reading walks
 * the same tree and fills the gaps from the same defaults, so both halves have to change together.
 * Reader's methods share one stream position: a method that reads an element is entered at its
 * start tag and leaves it consumed, attributes first and children after. Unknown elements are
 * logged and skipped, while malformed XML or a refused page size fails the whole load and leaves
 * the report empty.
 */
#include "platform/report/ReportFile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <cmath>
#include <utility>

namespace prismara::report {

namespace {

// ---- words of the enumerations ---------------------------------------------

template <class E, std::size_t N>
using WordTable = std::array<std::pair<E, const char*>, N>;

// These words are the file format: the writer and the reader use the same tables, so renaming a
// word makes stored files fall back to the default for it. The first entry also serves wordOf for
// a value its table lacks.
constexpr WordTable<ViewAlign, 8> kAlignWords{{{ViewAlign::None, "none"},
                                               {ViewAlign::Left, "left"},
                                               {ViewAlign::Right, "right"},
                                               {ViewAlign::Top, "top"},
                                               {ViewAlign::Bottom, "bottom"},
                                               {ViewAlign::Client, "client"},
                                               {ViewAlign::Center, "center"},
                                               {ViewAlign::Width, "width"}}};
constexpr WordTable<FrameStyle, 6> kFrameStyleWords{{{FrameStyle::Solid, "solid"},
                                                     {FrameStyle::Dash, "dash"},
                                                     {FrameStyle::Dot, "dot"},
                                                     {FrameStyle::DashDot, "dashDot"},
                                                     {FrameStyle::DashDotDot, "dashDotDot"},
                                                     {FrameStyle::Double, "double"}}};
constexpr WordTable<TextHAlign, 4> kHAlignWords{{{TextHAlign::Left, "left"},
                                                 {TextHAlign::Right, "right"},
                                                 {TextHAlign::Center, "center"},
                                                 {TextHAlign::Justify, "justify"}}};
constexpr WordTable<TextVAlign, 3> kVAlignWords{
    {{TextVAlign::Top, "top"}, {TextVAlign::Center, "center"}, {TextVAlign::Bottom, "bottom"}}};
constexpr WordTable<MemoStretch, 2> kStretchWords{
    {{MemoStretch::None, "none"}, {MemoStretch::ActualHeight, "actualHeight"}}};
constexpr WordTable<BandKind, 4> kBandWords{{{BandKind::ReportTitle, "reportTitle"},
                                             {BandKind::PageHeader, "pageHeader"},
                                             {BandKind::MasterData, "masterData"},
                                             {BandKind::PageFooter, "pageFooter"}}};
constexpr WordTable<PageOrientation, 2> kOrientationWords{
    {{PageOrientation::Portrait, "portrait"}, {PageOrientation::Landscape, "landscape"}}};
constexpr WordTable<DuplexMode, 4> kDuplexWords{{{DuplexMode::None, "none"},
                                                 {DuplexMode::Vertical, "vertical"},
                                                 {DuplexMode::Horizontal, "horizontal"},
                                                 {DuplexMode::Simplex, "simplex"}}};

template <class E, std::size_t N>
QString wordOf(const WordTable<E, N>& table, E value)
{
    for (const auto& [e, word] : table)
        if (e == value)
            return QString::fromLatin1(word);
    return QString::fromLatin1(table[0].second);
}

// Compares without regard to case, so "Client" and "client" both give ViewAlign::Client; an
// unknown word gives the fallback and no message.
template <class E, std::size_t N>
E valueOf(const WordTable<E, N>& table, QStringView word, E fallback)
{
    for (const auto& [e, w] : table)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return e;
    return fallback;
}

QString numberText(double value)
{
    // Ten significant digits: 37.7952755906 is stored as 37.79527559, and 210 as 210 without
    // trailing zeros.
    return QString::number(value, 'g', 10);
}

QString colorText(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("none");
    // Opaque red is stored as #ff0000, the same red with alpha 128 as #80ff0000; QColor reads both
    // forms.
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

QColor colorFrom(QStringView text)
{
    // An invalid QColor stands for no colour, and text that QColor cannot parse ends up the same
    // way.
    if (text.isEmpty() || text.compare(u"none", Qt::CaseInsensitive) == 0)
        return {};
    QColor color = QColor::fromString(text);
    return color;
}

// ---- writing ----------------------------------------------------------------

// Writes attributes, leaving out those equal to their default.
class AttributeWriter {
public:
    // Holds a reference, so it may be made before the element is opened, but its methods have to
    // run after writeStartElement and before a child is written: QXmlStreamWriter takes attributes
    // at that point alone.
    explicit AttributeWriter(QXmlStreamWriter& xml) : m_xml(xml) {}

    void text(const char* name, const QString& value, const QString& fallback = {})
    {
        if (value != fallback)
            m_xml.writeAttribute(QLatin1String(name), value);
    }
    void number(const char* name, double value, double fallback = 0)
    {
        // The comparison is exact. A value left out comes back as whatever default the reader
        // passes for this name, so the fallback here has to match the one there.
        if (value != fallback)
            m_xml.writeAttribute(QLatin1String(name), numberText(value));
    }
    void flag(const char* name, bool value, bool fallback)
    {
        if (value != fallback)
            m_xml.writeAttribute(QLatin1String(name), value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void color(const char* name, const QColor& value, const QColor& fallback)
    {
        // An invalid colour differs from a valid default and is written as "none"; left out, it
        // would read back as the default colour.
        if (value != fallback)
            m_xml.writeAttribute(QLatin1String(name), colorText(value));
    }
    template <class E, std::size_t N>
    void word(const char* name, const WordTable<E, N>& table, E value, E fallback)
    {
        if (value != fallback)
            m_xml.writeAttribute(QLatin1String(name), wordOf(table, value));
    }

private:
    QXmlStreamWriter& m_xml;
};

QString frameSides(const TfrxFrame& frame)
{
    // A frame with left, top and bottom lines gives "LTB". No lines give an empty text, which the
    // caller's text() leaves out, and a missing attribute reads back as no lines.
    QString sides;
    if (frame.Left)
        sides += QLatin1Char('L');
    if (frame.Top)
        sides += QLatin1Char('T');
    if (frame.Right)
        sides += QLatin1Char('R');
    if (frame.Bottom)
        sides += QLatin1Char('B');
    return sides;
}

// Writes the attributes shared by the view kinds. The caller has opened the element and adds its
// own attributes and children afterwards; readViewCommon is the counterpart and needs a matching
// line for a new attribute.
void writeViewCommon(AttributeWriter& a, const TfrxView& view)
{
    a.text("name", view.Name);
    a.text("description", view.Description);
    a.text("hint", view.Hint);
    a.number("left", view.Left);
    a.number("top", view.Top);
    a.number("width", view.Width);
    a.number("height", view.Height);
    a.word("align", kAlignWords, view.Align, ViewAlign::None);
    a.color("color", view.Color, QColor());
    a.number("restrictions", view.Restrictions);
    a.text("dataSet", view.DataSet);
    a.text("dataField", view.DataField);
    a.flag("visible", view.Visible, true);
    // A default-built frame supplies the comparison values, and readViewCommon builds one too, so
    // a changed default in TfrxFrame changes the meaning of files that leave the attribute out.
    const TfrxFrame defaults;
    a.text("frame", frameSides(view.Frame));
    a.word("frameStyle", kFrameStyleWords, view.Frame.Style, defaults.Style);
    a.color("frameColor", view.Frame.Color, defaults.Color);
    a.number("frameWidth", view.Frame.Width, defaults.Width);
}

void writeTextChild(QXmlStreamWriter& xml, const QString& text)
{
    if (!text.isEmpty())
        xml.writeTextElement(QStringLiteral("Text"), text);
}

void writeView(QXmlStreamWriter& xml, const TfrxView& view)
{
    AttributeWriter a(xml);
    // kind() decides the static_cast, so a view class has to return the kind of its own type. Each
    // case opens its element, writes the attributes and then the children; the one writeEndElement
    // below closes it.
    switch (view.kind()) {
    case ViewKind::Memo: {
        const auto& memo = static_cast<const TfrxMemoView&>(view);
        const TfrxMemoView defaults;
        xml.writeStartElement(QStringLiteral("Memo"));
        writeViewCommon(a, memo);
        a.text("font", memo.Font.Name, defaults.Font.Name);
        a.number("fontSize", memo.Font.Size, defaults.Font.Size);
        a.number("fontStyle", memo.Font.Style, defaults.Font.Style);
        a.color("fontColor", memo.Font.Color, defaults.Font.Color);
        a.word("hAlign", kHAlignWords, memo.HAlign, defaults.HAlign);
        a.word("vAlign", kVAlignWords, memo.VAlign, defaults.VAlign);
        a.flag("rtlReading", memo.RTLReading, defaults.RTLReading);
        a.flag("wordWrap", memo.WordWrap, defaults.WordWrap);
        a.flag("wysiwyg", memo.Wysiwyg, defaults.Wysiwyg);
        a.number("rotation", memo.Rotation, defaults.Rotation);
        a.flag("hideZeros", memo.HideZeros, defaults.HideZeros);
        a.flag("autoWidth", memo.AutoWidth, defaults.AutoWidth);
        a.word("stretchMode", kStretchWords, memo.StretchMode, defaults.StretchMode);
        writeTextChild(xml, memo.Text);
        break;
    }
    case ViewKind::Picture: {
        const auto& picture = static_cast<const TfrxPictureView&>(view);
        const TfrxPictureView defaults;
        xml.writeStartElement(QStringLiteral("Picture"));
        writeViewCommon(a, picture);
        a.flag("stretched", picture.Stretched, defaults.Stretched);
        a.flag("center", picture.Center, defaults.Center);
        a.flag("keepAspectRatio", picture.KeepAspectRatio, defaults.KeepAspectRatio);
        a.flag("transparent", picture.Transparent, defaults.Transparent);
        a.flag("autoSize", picture.AutoSize, defaults.AutoSize);
        a.flag("highQuality", picture.HightQuality, defaults.HightQuality);
        // The stored bytes are preferred, so a picture keeps the encoding they have. An image held
        // without bytes is encoded as PNG here; when that yields nothing either, no Data element
        // is written.
        QByteArray bytes = picture.pictureBytes();
        if (bytes.isEmpty() && !picture.picture().isNull()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.picture().save(&buffer, "PNG");
        }
        if (!bytes.isEmpty())
            xml.writeTextElement(QStringLiteral("Data"), QString::fromLatin1(bytes.toBase64()));
        break;
    }
    case ViewKind::Barcode: {
        const auto& barcode = static_cast<const TfrxBarCodeView&>(view);
        const TfrxBarCodeView defaults;
        xml.writeStartElement(QStringLiteral("Barcode"));
        writeViewCommon(a, barcode);
        a.text("barType", barcode.BarType, defaults.BarType);
        a.number("rotation", barcode.Rotation, defaults.Rotation);
        a.flag("showText", barcode.ShowText, defaults.ShowText);
        writeTextChild(xml, barcode.Text);
        break;
    }
    case ViewKind::QRCode: {
        const auto& qr = static_cast<const TfrxQRcode&>(view);
        const TQRcodeParams defaults;
        xml.writeStartElement(QStringLiteral("QRCode"));
        writeViewCommon(a, qr);
        a.number("pixelSize", qr.CodeParams.PixelSize, defaults.PixelSize);
        a.number("margin", qr.CodeParams.Margin, defaults.Margin);
        // An empty text is written so that it does not read back as the sample text.
        xml.writeTextElement(QStringLiteral("Text"), qr.Text);
        break;
    }
    }
    xml.writeEndElement();
}

void writeBand(QXmlStreamWriter& xml, const TfrxBand& band)
{
    AttributeWriter a(xml);
    xml.writeStartElement(QStringLiteral("Band"));
    // Written for every band, default or not, because a band without it would read back as
    // masterData.
    xml.writeAttribute(QStringLiteral("kind"), wordOf(kBandWords, band.Kind));
    a.text("name", band.Name);
    a.number("top", band.Top);
    a.number("height", band.Height);
    a.text("dataSet", band.DataSet);
    for (const auto& view : band.Views)
        writeView(xml, *view);
    xml.writeEndElement();
}

void writePage(QXmlStreamWriter& xml, const TfrxReportPage& page)
{
    const TfrxReportPage defaults;
    AttributeWriter a(xml);
    xml.writeStartElement(QStringLiteral("Page"));
    a.text("name", page.Name);
    // Paper size, dimensions and orientation are written even at their defaults, so a stored page
    // states its own paper and does not depend on what TfrxReportPage starts with.
    xml.writeAttribute(QStringLiteral("paperSize"), QString::number(page.PaperSize));
    xml.writeAttribute(QStringLiteral("width"), numberText(page.PaperWidth));
    xml.writeAttribute(QStringLiteral("height"), numberText(page.PaperHeight));
    xml.writeAttribute(QStringLiteral("orientation"), wordOf(kOrientationWords, page.Orientation));
    a.number("leftMargin", page.LeftMargin, defaults.LeftMargin);
    a.number("rightMargin", page.RightMargin, defaults.RightMargin);
    a.number("topMargin", page.TopMargin, defaults.TopMargin);
    a.number("bottomMargin", page.BottomMargin, defaults.BottomMargin);
    a.word("duplex", kDuplexWords, page.Duplex, DuplexMode::None);
    a.color("color", page.Color, QColor());
    // Bands and free views go out as two groups; the reader sorts them by element name again, and
    // the order within each group is kept.
    for (const auto& band : page.Bands)
        writeBand(xml, band);
    for (const auto& view : page.Views)
        writeView(xml, *view);
    xml.writeEndElement();
}

// ---- reading ----------------------------------------------------------------

class Reader {
public:
    Reader(const QByteArray& bytes, const LogSink& log) : m_xml(bytes), m_log(log) {}

    bool read(TfrxReport& report, QString* error)
    {
        if (!m_xml.readNextStartElement() || m_xml.name() != u"Report") {
            fail(error, QStringLiteral("not a report file"));
            return false;
        }
        // A missing or unreadable version counts as 0 and passes without a message. A newer one is
        // logged and still read, since unknown elements are skipped further down.
        const int version = m_xml.attributes().value(QLatin1String("version")).toInt();
        if (version > kReportFileVersion)
            writeLog(m_log, QStringLiteral("Report file: version %1 is newer than %2; reading what is known")
                                .arg(version)
                                .arg(kReportFileVersion));
        // The loop ends at the closing Report tag and equally on a stream error. Each branch has
        // to consume its element to the end, or the next call would step into its children instead
        // of its sibling.
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == u"DataSet") {
                // Attributes are taken before the skip, because skipCurrentElement moves the
                // stream on to the end tag.
                report.DataSets.append(attr("name"));
                m_xml.skipCurrentElement();
            } else if (name == u"Variable") {
                report.Variables.push_back({attr("name"), attr("value")});
                m_xml.skipCurrentElement();
            } else if (name == u"Page") {
                report.Pages.push_back(readPage());
            } else {
                skipUnknown();
            }
        }
        // Catches malformed XML and the refusals readPage raises through raiseError alike. Pages
        // read before the error are still in the report at this point; loadReport clears them.
        if (m_xml.hasError()) {
            fail(error, QStringLiteral("line %1, column %2: %3")
                            .arg(m_xml.lineNumber())
                            .arg(m_xml.columnNumber())
                            .arg(m_xml.errorString()));
            return false;
        }
        return true;
    }

private:
    void fail(QString* error, const QString& text)
    {
        if (error)
            *error = text;
    }

    QString attr(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }
    double number(const char* name, double fallback = 0) const
    {
        bool ok = false;
        // A missing attribute is an empty text, which fails to convert, so it takes the fallback
        // just like width="abc" does.
        const double value = m_xml.attributes().value(QLatin1String(name)).toDouble(&ok);
        return ok ? value : fallback;
    }
    bool flag(const char* name, bool fallback) const
    {
        // An absent attribute gives the fallback, but a present one is true for the word "true"
        // alone: "yes" or "1" gives false even where the fallback is true.
        if (!has(name))
            return fallback;
        return m_xml.attributes().value(QLatin1String(name)).compare(u"true", Qt::CaseInsensitive) == 0;
    }
    QColor color(const char* name, const QColor& fallback) const
    {
        // Presence is tested apart from the value: color="none" means no colour, while an absent
        // attribute means the default.
        return has(name) ? colorFrom(m_xml.attributes().value(QLatin1String(name))) : fallback;
    }
    template <class E, std::size_t N>
    E word(const char* name, const WordTable<E, N>& table, E fallback) const
    {
        return has(name) ? valueOf(table, m_xml.attributes().value(QLatin1String(name)), fallback) : fallback;
    }

    void skipUnknown()
    {
        writeLog(m_log, QStringLiteral("Report file: unknown element <%1> at line %2 skipped")
                            .arg(m_xml.name().toString())
                            .arg(m_xml.lineNumber()));
        m_xml.skipCurrentElement();
    }

    // A stored page must be one paper can have: a size that is a number, more
    // than nothing and at most kMaxPaperMm, margins inside it.
    static QString pageSizeRefusal(const TfrxReportPage& page)
    {
        // Returns an empty text for an acceptable length, otherwise the message. number() lets
        // "nan" and "inf" through as numbers, which is why isfinite is tested; 0 and -5 are
        // refused, and kMaxPaperMm itself is allowed.
        const auto size = [](const char* what, double mm) {
            if (std::isfinite(mm) && mm > 0 && mm <= kMaxPaperMm)
                return QString();
            return QStringLiteral("the page's %1 is %2 mm; it must be more than 0 and at most %3 mm")
                .arg(QLatin1String(what), QString::number(mm))
                .arg(kMaxPaperMm);
        };
        QString refusal = size("width", page.PaperWidth);
        // The first problem found is the one reported: a bad width hides a bad height, and either
        // hides the margins.
        if (refusal.isEmpty())
            refusal = size("height", page.PaperHeight);
        const std::pair<const char*, double> margins[] = {{"left margin", page.LeftMargin},
                                                          {"right margin", page.RightMargin},
                                                          {"top margin", page.TopMargin},
                                                          {"bottom margin", page.BottomMargin}};
        // Unlike the paper's width and height, a margin may be 0.
        for (const auto& [what, mm] : margins)
            if (refusal.isEmpty() && !(std::isfinite(mm) && mm >= 0 && mm <= kMaxPaperMm))
                refusal = QStringLiteral("the page's %1 is %2 mm; it must be from 0 to %3 mm")
                              .arg(QLatin1String(what), QString::number(mm))
                              .arg(kMaxPaperMm);
        return refusal.isEmpty() ? refusal : QStringLiteral("Page \"%1\": %2").arg(page.Name, refusal);
    }

    TfrxReportPage readPage()
    {
        TfrxReportPage page;
        page.Name = attr("name");
        page.PaperSize = int(number("paperSize", kPaperCustom));
        page.PaperWidth = number("width", page.PaperWidth);
        page.PaperHeight = number("height", page.PaperHeight);
        page.Orientation = word("orientation", kOrientationWords, PageOrientation::Portrait);
        page.LeftMargin = number("leftMargin", page.LeftMargin);
        page.RightMargin = number("rightMargin", page.RightMargin);
        page.TopMargin = number("topMargin", page.TopMargin);
        page.BottomMargin = number("bottomMargin", page.BottomMargin);
        page.Duplex = word("duplex", kDuplexWords, DuplexMode::None);
        page.Color = color("color", QColor());
        // Checked before the children, so a refused page costs no further reading. raiseError
        // makes the following readNextStartElement calls return false, which unwinds to read();
        // there the refusal is reported with line and column.
        if (const QString refusal = pageSizeRefusal(page); !refusal.isEmpty()) {
            m_xml.raiseError(refusal);
            return page;
        }
        // A Band goes to readBand, and other elements are tried as a view. readView gives null for
        // an unknown one after skipping it, so the loop goes on with the next sibling.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"Band") {
                page.Bands.push_back(readBand());
            } else if (auto view = readView()) {
                page.Views.push_back(std::move(view));
            }
        }
        return page;
    }

    TfrxBand readBand()
    {
        // An absent or unknown kind becomes a master data band, so its views are kept.
        TfrxBand band(word("kind", kBandWords, BandKind::MasterData));
        band.Name = attr("name");
        band.Top = number("top");
        band.Height = number("height");
        band.DataSet = attr("dataSet");
        while (m_xml.readNextStartElement())
            if (auto view = readView())
                band.Views.push_back(std::move(view));
        return band;
    }

    void readViewCommon(TfrxView& view)
    {
        // Has to run while the stream is still at the view's start tag: once readViewChildren
        // moves on, the attributes are gone.
        view.Name = attr("name");
        view.Description = attr("description");
        view.Hint = attr("hint");
        view.Left = number("left");
        view.Top = number("top");
        view.Width = number("width");
        view.Height = number("height");
        view.Align = word("align", kAlignWords, ViewAlign::None);
        view.Color = color("color", QColor());
        view.Restrictions = int(number("restrictions"));
        view.DataSet = attr("dataSet");
        view.DataField = attr("dataField");
        view.Visible = flag("visible", true);
        // The letters may come in any order but have to be capitals: "BL" sets bottom and left. An
        // absent attribute is an empty text and clears the four sides.
        const QString sides = attr("frame");
        view.Frame.Left = sides.contains(QLatin1Char('L'));
        view.Frame.Top = sides.contains(QLatin1Char('T'));
        view.Frame.Right = sides.contains(QLatin1Char('R'));
        view.Frame.Bottom = sides.contains(QLatin1Char('B'));
        const TfrxFrame defaults;
        view.Frame.Style = word("frameStyle", kFrameStyleWords, defaults.Style);
        view.Frame.Color = color("frameColor", defaults.Color);
        view.Frame.Width = number("frameWidth", defaults.Width);
    }

    // Reads the children of a view: the text, picture data; unknown ones are skipped.
    void readViewChildren(QString* text, TfrxPictureView* picture)
    {
        // The null argument turns an element off: a memo passes no picture, so a Data child in it
        // is logged and skipped, and so is Text in a Picture. A second Text child replaces the
        // first.
        while (m_xml.readNextStartElement()) {
            if (text && m_xml.name() == u"Text") {
                *text = m_xml.readElementText();
            } else if (picture && m_xml.name() == u"Data") {
                // readElementText also consumes the end tag, which leaves the stream ready for the
                // next child; an element nested inside Data raises a stream error.
                const QByteArray bytes = QByteArray::fromBase64(m_xml.readElementText().toLatin1());
                // Bytes that are refused cost a log line but not the load: the view stays in the
                // report with its position and settings.
                if (!picture->setPictureBytes(bytes))
                    writeLog(m_log, QStringLiteral("Report file: picture of view \"%1\" is not a picture; left empty")
                                        .arg(picture->Name));
            } else {
                skipUnknown();
            }
        }
    }

    std::unique_ptr<TfrxView> readView()
    {
        const auto name = m_xml.name();
        if (name == u"Memo") {
            auto memo = std::make_unique<TfrxMemoView>();
            const TfrxMemoView d;
            readViewCommon(*memo);
            // has() tells an empty font name, which is kept, from an absent one, which takes the
            // default; attr() gives an empty text for both.
            memo->Font.Name = has("font") ? attr("font") : d.Font.Name;
            memo->Font.Size = number("fontSize", d.Font.Size);
            memo->Font.Style = int(number("fontStyle", d.Font.Style));
            memo->Font.Color = color("fontColor", d.Font.Color);
            memo->HAlign = word("hAlign", kHAlignWords, d.HAlign);
            memo->VAlign = word("vAlign", kVAlignWords, d.VAlign);
            memo->RTLReading = flag("rtlReading", d.RTLReading);
            memo->WordWrap = flag("wordWrap", d.WordWrap);
            memo->Wysiwyg = flag("wysiwyg", d.Wysiwyg);
            memo->Rotation = int(number("rotation", d.Rotation));
            memo->HideZeros = flag("hideZeros", d.HideZeros);
            memo->AutoWidth = flag("autoWidth", d.AutoWidth);
            memo->StretchMode = word("stretchMode", kStretchWords, d.StretchMode);
            readViewChildren(&memo->Text, nullptr);
            return memo;
        }
        if (name == u"Picture") {
            auto picture = std::make_unique<TfrxPictureView>();
            const TfrxPictureView d;
            readViewCommon(*picture);
            picture->Stretched = flag("stretched", d.Stretched);
            picture->Center = flag("center", d.Center);
            picture->KeepAspectRatio = flag("keepAspectRatio", d.KeepAspectRatio);
            picture->Transparent = flag("transparent", d.Transparent);
            picture->AutoSize = flag("autoSize", d.AutoSize);
            picture->HightQuality = flag("highQuality", d.HightQuality);
            readViewChildren(nullptr, picture.get());
            return picture;
        }
        if (name == u"Barcode") {
            auto barcode = std::make_unique<TfrxBarCodeView>();
            const TfrxBarCodeView d;
            readViewCommon(*barcode);
            barcode->BarType = has("barType") ? attr("barType") : d.BarType;
            barcode->Rotation = int(number("rotation", d.Rotation));
            barcode->ShowText = flag("showText", d.ShowText);
            readViewChildren(&barcode->Text, nullptr);
            return barcode;
        }
        if (name == u"QRCode") {
            auto qr = std::make_unique<TfrxQRcode>();
            const TQRcodeParams d;
            readViewCommon(*qr);
            qr->CodeParams.PixelSize = int(number("pixelSize", d.PixelSize));
            qr->CodeParams.Margin = int(number("margin", d.Margin));
            // A new TfrxQRcode holds a sample text; clearing it makes a file without a Text child
            // read as empty.
            qr->Text.clear();
            readViewChildren(&qr->Text, nullptr);
            return qr;
        }
        skipUnknown();
        return nullptr;
    }

    QXmlStreamReader m_xml;
    const LogSink& m_log;
};

} // namespace

QByteArray saveReport(const TfrxReport& report)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    // Indenting adds white space between elements, not inside a Text or Data element, so it does
    // not end up in stored texts.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Report"));
    xml.writeAttribute(QStringLiteral("version"), QString::number(kReportFileVersion));
    for (const auto& name : report.DataSets) {
        xml.writeEmptyElement(QStringLiteral("DataSet"));
        xml.writeAttribute(QStringLiteral("name"), name);
    }
    for (const auto& variable : report.Variables) {
        xml.writeEmptyElement(QStringLiteral("Variable"));
        xml.writeAttribute(QStringLiteral("name"), variable.Name);
        xml.writeAttribute(QStringLiteral("value"), variable.Value);
    }
    for (const auto& page : report.Pages)
        writePage(xml, page);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool saveReportFile(const TfrxReport& report, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves an existing file as it was. The conditions run in order and stop at the first
    // failure, and errorString() then describes that one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(saveReport(report)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write report file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool loadReport(const QByteArray& bytes, TfrxReport& report, const LogSink& log, QString* error)
{
    // Reader appends to the lists, so old content is removed first. On failure the pages read so
    // far are removed again: the caller gets a whole report or an empty one.
    report.clear();
    Reader reader(bytes, log);
    if (!reader.read(report, error)) {
        report.clear();
        return false;
    }
    return true;
}

bool loadReportFile(const QString& path, TfrxReport& report, const LogSink& log, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Cleared here too, so a false result leaves an empty report whether opening or parsing
        // failed.
        report.clear();
        if (error)
            *error = QStringLiteral("Cannot open report file %1: %2").arg(path, file.errorString());
        return false;
    }
    return loadReport(file.readAll(), report, log, error);
}

} // namespace prismara::report
