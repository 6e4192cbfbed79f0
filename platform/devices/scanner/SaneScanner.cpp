/*
 * Drives one SANE device from opening to closing. scan() applies the settings, then calls
 * readPage() until the source, the page limit, the caller, a cancel or an error ends the run;
 * readPage() collects the frames of one page and has AssemblePage() build the picture. Options are
 * looked up by name on each access, because setting one may change which others are active.
 * m_cancelled and sane_cancel() are how another thread stops the run, and scan() itself finishes
 * with sane_cancel() once reading has begun.
 */
#include "platform/devices/scanner/SaneScanner.h"

#include "platform/devices/scanner/SaneLibrary.h"
#include "platform/devices/scanner/ScanFrames.h"
#include "platform/imaging/PixelLimit.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>
#include <vector>

namespace prismara::devices {

namespace {

SANE_Handle handleOf(void* handle)
{
    return static_cast<SANE_Handle>(handle);
}

// Formats outside the SANE_Frame values listed here also come out as Gray; readPage() refuses them
// by checking p.format itself before it reads data.
FrameKind frameKind(SANE_Frame frame)
{
    switch (frame) {
    case SANE_FRAME_RGB: return FrameKind::Rgb;
    case SANE_FRAME_RED: return FrameKind::Red;
    case SANE_FRAME_GREEN: return FrameKind::Green;
    case SANE_FRAME_BLUE: return FrameKind::Blue;
    default: return FrameKind::Gray;
    }
}

// Returns an empty list for a null descriptor or an option without a string list, so callers can
// pass a failed lookup straight in. The list in the descriptor ends with a null pointer.
QStringList stringChoices(const SANE_Option_Descriptor* d)
{
    QStringList list;
    if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (int i = 0; d->constraint.string_list[i]; ++i)
            list << QString::fromUtf8(d->constraint.string_list[i]);
    return list;
}

// SANE_Fixed keeps 16 fractional bits, so a resolution of 75 arrives as 4915200 (75 * 65536) and
// has to be scaled back; a plain integer word passes unchanged.
int wordToInt(const SANE_Option_Descriptor* d, SANE_Word word)
{
    return d->type == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(word))) : int(word);
}

} // namespace

SaneScanner::SaneScanner(const QString& deviceName) : m_name(deviceName)
{
    // The lock covers both the start of the library and sane_open(), since neither may overlap
    // with another thread's global SANE call. If either fails the constructor throws, and then the
    // destructor does not run.
    std::lock_guard lock(sane::GlobalMutex());
    sane::EnsureStarted();
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(deviceName.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        throw DeviceError(QStringLiteral("The scanner \"%1\" cannot be opened: %2").arg(deviceName, sane::StatusText(status)));
    m_handle = handle;
}

SaneScanner::~SaneScanner()
{
    if (m_handle) {
        sane_cancel(handleOf(m_handle));
        std::lock_guard lock(sane::GlobalMutex());
        sane_close(handleOf(m_handle));
    }
}

// Counts up from 1, because option 0 holds the number of options and has no use here, until SANE
// returns a null descriptor past the last one. Returns -1 when no option has the name; callers
// therefore test for index > 0.
int SaneScanner::optionIndex(const QString& name) const
{
    const QByteArray wanted = name.toUtf8();
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(m_handle), i);
        if (!d)
            return -1;
        if (d->name && wanted == d->name)
            return i;
    }
}

// Returns an invalid QVariant when the option is unknown, inactive, without a value or unreadable.
// Unlike setOption() it does not throw, so optionSummary() can ask for options the device may not
// have.
QVariant SaneScanner::option(const QString& name) const
{
    const int index = optionIndex(name);
    const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handleOf(m_handle), index) : nullptr;
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
        return {};
    // The extra zero byte keeps a string terminated even if the device fills all d->size bytes.
    std::vector<char> buffer(std::size_t(d->size) + 1, 0);
    if (sane_control_option(handleOf(m_handle), index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    switch (d->type) {
    case SANE_TYPE_BOOL: return bool(*reinterpret_cast<SANE_Bool*>(buffer.data()));
    case SANE_TYPE_INT: return int(*reinterpret_cast<SANE_Int*>(buffer.data()));
    case SANE_TYPE_FIXED: return SANE_UNFIX(*reinterpret_cast<SANE_Fixed*>(buffer.data()));
    case SANE_TYPE_STRING: return QString::fromUtf8(buffer.data());
    default: return {};
    }
}

// Converts the value to the type the descriptor states and throws DeviceError if the option or the
// device does not take it. In scan(), this ends the run before a page is read.
void SaneScanner::setOption(const QString& name, const QVariant& value)
{
    const int index = optionIndex(name);
    const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handleOf(m_handle), index) : nullptr;
    if (!d)
        throw DeviceError(QStringLiteral("The scanner has no option \"%1\"").arg(name));
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        throw DeviceError(QStringLiteral("The scanner option \"%1\" cannot be set now").arg(name));
    // At least one whole SANE_Word is reserved whatever size the descriptor gives, so the word
    // writes below stay inside the buffer.
    std::vector<char> buffer(std::size_t(std::max<SANE_Int>(d->size, sizeof(SANE_Word))) + 1, 0);
    switch (d->type) {
    case SANE_TYPE_BOOL:
        *reinterpret_cast<SANE_Bool*>(buffer.data()) = value.toBool() ? SANE_TRUE : SANE_FALSE;
        break;
    case SANE_TYPE_INT:
        *reinterpret_cast<SANE_Int*>(buffer.data()) = SANE_Int(std::lround(value.toDouble()));
        break;
    case SANE_TYPE_FIXED:
        *reinterpret_cast<SANE_Fixed*>(buffer.data()) = SANE_FIX(value.toDouble());
        break;
    case SANE_TYPE_STRING: {
        const QByteArray text = value.toString().toUtf8();
        // d->size counts the terminating zero too: an option of size 10 takes at most 9 bytes of
        // UTF-8. The zero itself comes from the cleared buffer.
        if (text.size() >= d->size)
            throw DeviceError(QStringLiteral("The value \"%1\" is too long for the scanner option \"%2\"").arg(value.toString(), name));
        std::memcpy(buffer.data(), text.constData(), std::size_t(text.size()));
        break;
    }
    default:
        throw DeviceError(QStringLiteral("The scanner option \"%1\" takes no value").arg(name));
    }
    const SANE_Status status = sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        throw DeviceError(QStringLiteral("The scanner refused \"%1\" for \"%2\": %3")
                              .arg(value.toString(), name, sane::StatusText(status)));
}

ScannerOptionSummary SaneScanner::optionSummary() const
{
    ScannerOptionSummary summary;
    // Gives null for a missing option and for an inactive one alike, so the summary leaves both at
    // their empty or zero defaults.
    const auto descriptor = [this](const char* name) -> const SANE_Option_Descriptor* {
        const int index = optionIndex(QString::fromLatin1(name));
        const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(handleOf(m_handle), index) : nullptr;
        return d && SANE_OPTION_IS_ACTIVE(d->cap) ? d : nullptr;
    };
    summary.sources = stringChoices(descriptor(SANE_NAME_SCAN_SOURCE));
    summary.source = option(QStringLiteral(SANE_NAME_SCAN_SOURCE)).toString();
    summary.modes = stringChoices(descriptor(SANE_NAME_SCAN_MODE));
    summary.mode = option(QStringLiteral(SANE_NAME_SCAN_MODE)).toString();
    if (const SANE_Option_Descriptor* d = descriptor(SANE_NAME_SCAN_RESOLUTION)) {
        // A device describes its resolutions either as a range or as a list, so one of the two
        // branches fills its fields and the other fields keep their defaults.
        if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            summary.minResolution = wordToInt(d, d->constraint.range->min);
            summary.maxResolution = wordToInt(d, d->constraint.range->max);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // Element 0 of a SANE word list is the count: {3, 75, 150, 300} gives the resolutions
            // 75, 150 and 300.
            for (int i = 1; i <= d->constraint.word_list[0]; ++i)
                summary.resolutions << wordToInt(d, d->constraint.word_list[i]);
        }
        summary.resolution = int(std::lround(option(QStringLiteral(SANE_NAME_SCAN_RESOLUTION)).toDouble()));
    }
    return summary;
}

void SaneScanner::applySettings(const ScanSettings& settings)
{
    // The source first: on many devices it decides which other options exist.
    if (!settings.source.isEmpty())
        setOption(QStringLiteral(SANE_NAME_SCAN_SOURCE), settings.source);
    if (!settings.mode.isEmpty())
        setOption(QStringLiteral(SANE_NAME_SCAN_MODE), settings.mode);
    if (settings.resolution > 0)
        setOption(QStringLiteral(SANE_NAME_SCAN_RESOLUTION), settings.resolution);
    for (auto it = settings.extraOptions.begin(); it != settings.extraOptions.end(); ++it)
        setOption(it.key(), it.value());
}

void SaneScanner::cancel()
{
    // The flag is set before sane_cancel(), so when the blocked read returns, readPage() already
    // sees it, whatever status the read ended with.
    m_cancelled = true;
    // sane_cancel may be called while sane_read blocks in another thread:
    // the read then ends with SANE_STATUS_CANCELLED.
    if (m_handle)
        sane_cancel(handleOf(m_handle));
}

// Each turn of the outer loop reads one frame: sane_start(), the parameters, then data until end
// of file. Grey and interleaved colour need one turn, three-pass colour needs three, and
// p.last_frame ends the loop. page is set once all frames are in; error is filled for
// PageEnd::Error. An early return leaves the device in its run, which scan() then ends with
// sane_cancel().
SaneScanner::PageEnd SaneScanner::readPage(QImage& page, QString& error, const Callbacks& callbacks)
{
    QList<ScanFrame> frames;
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (;;) {
        if (m_cancelled)
            return PageEnd::Cancelled;
        SANE_Status status = sane_start(handleOf(m_handle));
        // Running out of paper is a normal end before the first frame of a page. Between the
        // frames of a three-pass page it falls through and becomes an error.
        if (status == SANE_STATUS_NO_DOCS && frames.isEmpty())
            return PageEnd::NoDocuments;
        if (status == SANE_STATUS_CANCELLED || m_cancelled)
            return PageEnd::Cancelled;
        if (status != SANE_STATUS_GOOD) {
            error = sane::StatusText(status);
            return PageEnd::Error;
        }
        SANE_Parameters p{};
        status = sane_get_parameters(handleOf(m_handle), &p);
        if (status != SANE_STATUS_GOOD) {
            error = sane::StatusText(status);
            return PageEnd::Error;
        }
        ScanFrame frame;
        frame.kind = frameKind(p.format);
        frame.depth = p.depth;
        frame.pixelsPerLine = p.pixels_per_line;
        frame.bytesPerLine = p.bytes_per_line;
        // Checked before the divisions below, which need positive line sizes. SANE_FRAME_BLUE is
        // the highest of the formats handled here.
        if (p.format > SANE_FRAME_BLUE || p.bytes_per_line <= 0 || p.pixels_per_line <= 0) {
            error = QStringLiteral("The scanner sends pages in a form this program cannot read");
            return PageEnd::Error;
        }
        // A hand scanner does not know its height (-1): the limit is then
        // checked as the lines arrive.
        const int maxLines = int(std::min<qint64>(imaging::PixelLimit() / p.pixels_per_line, INT_MAX));
        if (p.lines > 0 && !imaging::WithinPixelLimit(QSize(p.pixels_per_line, p.lines))) {
            error = imaging::PixelLimitMessage(QSize(p.pixels_per_line, p.lines));
            return PageEnd::Error;
        }
        // Stays 0 when the height is unknown; then nothing is reserved and no progress is
        // reported.
        const qint64 expected = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : 0;
        if (expected > 0)
            frame.data.reserve(expected);
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(handleOf(m_handle), buffer.data(), SANE_Int(buffer.size()), &length);
            // End of file counts as a complete frame unless a cancel is pending; otherwise a page
            // cut short by cancel() could be handed over as a whole one.
            if (status == SANE_STATUS_EOF && !m_cancelled)
                break;
            if (status == SANE_STATUS_CANCELLED || m_cancelled)
                return PageEnd::Cancelled;
            if (status != SANE_STATUS_GOOD) {
                error = sane::StatusText(status);
                return PageEnd::Error;
            }
            frame.data.append(reinterpret_cast<const char*>(buffer.data()), length);
            // This also catches a device that sends more lines than it announced. The check
            // follows the append, so the data can pass the limit by at most one buffer before the
            // page is given up.
            if (frame.data.size() / p.bytes_per_line > maxLines) {
                error = imaging::PixelLimitMessage(QSize(p.pixels_per_line, int(frame.data.size() / p.bytes_per_line)));
                return PageEnd::Error;
            }
            if (expected > 0 && callbacks.progress) {
                // Three-pass pages count each colour as a third.
                const int passes = frame.kind == FrameKind::Gray || frame.kind == FrameKind::Rgb ? 1 : 3;
                // Capped at 100 in case more data arrives than announced. Halfway through the
                // second of three passes, frames.size() is 1 and done is 50, so the caller gets
                // (100 + 50) / 3 = 50.
                const int done = int(std::min<qint64>(100, frame.data.size() * 100 / expected));
                callbacks.progress((int(frames.size()) * 100 + done) / passes);
            }
        }
        // The height comes from the data, not from p.lines, so short pages and unknown heights
        // work. An incomplete last line is dropped: 2500 bytes at 1000 per line make 2 lines.
        frame.lines = int(frame.data.size() / p.bytes_per_line);
        frames.append(frame);
        if (p.last_frame)
            break;
    }
    page = AssemblePage(frames);
    if (page.isNull()) {
        error = QStringLiteral("The scanner sent a page this program cannot read");
        return PageEnd::Error;
    }
    return PageEnd::Page;
}

ScanOutcome SaneScanner::scan(const ScanSettings& settings, const Callbacks& callbacks)
{
    // Cleared here so that a cancel that ended an earlier run does not stop this one.
    m_cancelled = false;
    ScanOutcome outcome;
    try {
        applySettings(settings);
    } catch (const DeviceError& e) {
        outcome.result = ScanOutcome::Failed;
        outcome.error = e.message();
        return outcome;
    }
    // Read back from the device rather than taken from settings, because settings.source may be
    // empty, which leaves the device's own choice in force.
    const QString source = option(QStringLiteral(SANE_NAME_SCAN_SOURCE)).toString();
    const bool feeder = IsFeederSource(source);
    for (;;) {
        QImage page;
        QString error;
        const PageEnd end = readPage(page, error, callbacks);
        if (end == PageEnd::NoDocuments) {
            // An empty feeder is a failure only if it gave no page at all; after at least one page
            // it is the normal end, and result stays Completed.
            if (outcome.pages == 0) {
                outcome.result = ScanOutcome::Failed;
                outcome.error = sane::StatusText(SANE_STATUS_NO_DOCS);
            }
            break;
        }
        if (end == PageEnd::Cancelled) {
            outcome.result = ScanOutcome::Cancelled;
            break;
        }
        if (end == PageEnd::Error) {
            outcome.result = ScanOutcome::Failed;
            outcome.error = error;
            break;
        }
        // Counted before the callback, so a page after which the caller returns false is included
        // in the total.
        ++outcome.pages;
        const bool more = !callbacks.page || callbacks.page(page);
        // A source that is not a feeder stops after one page. For a feeder, a pageLimit of 0 sets
        // no limit and 3 stops after the third page.
        if (!more || !feeder || (settings.pageLimit > 0 && outcome.pages >= settings.pageLimit))
            break;
    }
    // Ends the run (and a feeder batch) whatever happened.
    sane_cancel(handleOf(m_handle));
    return outcome;
}

} // namespace prismara::devices
