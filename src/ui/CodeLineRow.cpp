#include "ui/CodeLineRow.h"

#include "hashcodes/ElfHash.h"
#include "ui/TextBytes.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRawFont>
#include <QStringList>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace ui {

namespace {

constexpr std::array<std::string_view, 32> c0Controls = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",  "VT",  "FF", "CR", "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS", "GS", "RS", "US",
};

constexpr std::array<std::string_view, 32> c1Controls = {
    "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS", "PLD", "PLU", "RI",  "SS2", "SS3",
    "DCS", "PU1", "PU2", "STS", "CCH", "MW",  "SPA", "EPA", "SOS", "SGC", "SCI", "CSI", "ST",  "OSC", "PM",  "APC",
};

// The mark that stands in for a character a reader could not otherwise see:
// its abbreviation, as Unicode's name aliases and code charts give it; empty
// for every character that shows as itself, the spaces among them, and what
// scripts and emoji need (joiners, variation selectors, combining marks).
std::string_view visibleMark(char32_t character) noexcept
{
    if (character < 0x20) {
        return c0Controls[character];
    }
    if (character >= 0x80 && character < 0xA0) {
        return c1Controls[character - 0x80];
    }
    switch (character) {
    case 0x7F:
        return "DEL";
    case 0xAD:
        return "SHY";
    case 0x61C:
        return "ALM";
    case 0x200B:
        return "ZWSP";
    case 0x200E:
        return "LRM";
    case 0x200F:
        return "RLM";
    case 0x2028:
        return "LSEP";
    case 0x2029:
        return "PSEP";
    case 0x202A:
        return "LRE";
    case 0x202B:
        return "RLE";
    case 0x202C:
        return "PDF";
    case 0x202D:
        return "LRO";
    case 0x202E:
        return "RLO";
    case 0x2060:
        return "WJ";
    case 0x2066:
        return "LRI";
    case 0x2067:
        return "RLI";
    case 0x2068:
        return "FSI";
    case 0x2069:
        return "PDI";
    case 0xFEFF:
        return "BOM";
    case 0xFFFC:
        return "OBJ";
    default:
        return {};
    }
}

constexpr QChar leftToRightIsolate = u'\u2066';
constexpr QChar popDirectionalIsolate = u'\u2069';

bool isContinuation(char byte) noexcept
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// A row holds at most this many bytes from each end of its text, more than
// the widest screen could show: the rest of a very long line would only
// cost time to convert, unseen.
constexpr std::size_t rowHeldBytes = 4096;

// How many characters are laid out first when finding how many fit; four
// times as many each time that is not enough. Laying out only what can show
// keeps a row's cost near that of its width.
constexpr qsizetype firstPiece = 64;

constexpr QChar ellipsis = u'\u2026';

// How many characters of a text's end are marked first when fitting it to a
// row; four times as many each time that is not enough.
constexpr qsizetype markedPiece = 256;

// The most code units of one character (grapheme cluster) that are shown;
// the longest emoji sequences have about twenty.
constexpr qsizetype characterUnits = 32;

// The text with every character longer than characterUnits cut to its first
// ones: a letter under thousands of combining marks, drawn on one spot,
// shows under the first few, and nothing lays out the rest.
QString withBoundedCharacters(QStringView text)
{
    // Below U+0300 only CR LF is a character of more than one unit.
    if (std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x300; })) {
        return text.toString();
    }
    QString bounded;
    bounded.reserve(text.size());
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = characters.toNextBoundary();
        if (end <= start) {
            end = text.size();
        }
        qsizetype kept = std::min(end - start, characterUnits);
        if (kept < end - start && text[start + kept - 1].isHighSurrogate()) {
            --kept;
        }
        bounded.append(text.mid(start, kept));
        start = end;
    }
    return bounded;
}

int ceilToInt(qreal width)
{
    return static_cast<int>(std::ceil(width));
}

// How a mark is set: its letters smaller than the text's, with a little room
// on each side for its frame, which the isolate's controls around it make.
struct MarkStyle {
    explicit MarkStyle(const QFont& font)
    {
        QFont smaller = font;
        if (font.pixelSize() > 0) {
            smaller.setPixelSize(std::max(1, font.pixelSize() * 4 / 5));
        } else {
            smaller.setPointSizeF(font.pointSizeF() * 4 / 5);
        }
        letters.setFont(smaller);
        room = std::max<qreal>(1, std::round(QFontMetricsF(smaller).height() / 6));
        sides.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        sides.setFontLetterSpacing(room);
    }

    QTextCharFormat letters;
    QTextCharFormat sides;
    qreal room = 1;
};

// How many code units the code point at a place takes: two for a surrogate
// pair, else one; and the code point (a lone surrogate as itself).
qsizetype unitsAt(QStringView text, qsizetype place)
{
    return text[place].isHighSurrogate() && place + 1 < text.size() && text[place + 1].isLowSurrogate() ? 2 : 1;
}

char32_t characterAt(QStringView text, qsizetype place)
{
    return unitsAt(text, place) == 2 ? QChar::surrogateToUcs4(text[place], text[place + 1]) : text[place].unicode();
}

// Whether the text's first strong letter reads right to left, its marked
// characters aside, which show isolated as their marks.
bool firstStrongIsRightToLeft(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); i += unitsAt(text, i)) {
        const char32_t character = characterAt(text, i);
        if (!visibleMark(character).empty()) {
            continue;
        }
        switch (QChar::direction(character)) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

// How many code units the first (or last) count characters of the text take.
qsizetype unitsOfFirst(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (; count > 0 && units < text.size(); --count) {
        units += unitsAt(text, units);
    }
    return units;
}

qsizetype unitsOfLast(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (; count > 0 && units < text.size(); --count) {
        const qsizetype last = text.size() - 1 - units;
        units += text[last].isLowSurrogate() && last > 0 && text[last - 1].isHighSurrogate() ? 2 : 1;
    }
    return units;
}

// Goes through the text in order, handing each run of characters that show
// as themselves to plain and the mark of each other character to marked.
template <typename Plain, typename Marked>
void splitAtMarks(QStringView text, Plain plain, Marked marked)
{
    qsizetype run = 0;  // where the characters not yet handed on start
    for (qsizetype i = 0; i < text.size(); i += unitsAt(text, i)) {
        const std::string_view mark = visibleMark(characterAt(text, i));
        if (!mark.empty()) {
            plain(text.mid(run, i - run));
            marked(QLatin1String(mark.data(), static_cast<qsizetype>(mark.size())));
            run = i + unitsAt(text, i);
        }
    }
    plain(text.mid(run));
}

// Appends the text with the mark of each character that has one in brackets.
void appendBracketingMarks(QString& given, QStringView text)
{
    splitAtMarks(
        text, [&](QStringView run) { given.append(run); }, [&](QLatin1String mark) { given += u'[' + mark + u']'; });
}

// A start or an end of a text that fits: the text's marks, made of as
// much of the text as may show, and where in them the fitting part ends
// (or starts); whole when they were made of the whole text.
struct TextEnd {
    MarkedText marked;
    qsizetype place = 0;
    bool whole = false;
};

// Lays out and measures pieces of one row's text in one font and direction.
class Typesetter {
public:
    Typesetter(const QFont& font, Qt::LayoutDirection direction) : font_(font), direction_(direction), marks_(font) {}

    // How many code units it has laid out.
    qsizetype unitsLaidOut() const noexcept { return unitsLaidOut_; }

    // One line of the text; with a width, the start of it that fits there.
    std::unique_ptr<QTextLayout> layOut(const MarkedText& text, qreal width = -1) const
    {
        unitsLaidOut_ += text.size();
        auto layout = std::make_unique<QTextLayout>(text.shown(), font_);
        QTextOption option;
        option.setTextDirection(direction_);
        option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAnywhere);
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        for (const MarkedText::Mark& mark : text.marks()) {
            const auto start = static_cast<int>(mark.start);
            const auto length = static_cast<int>(mark.length);
            formats.append({start - 1, 1, marks_.sides});
            formats.append({start, length, marks_.letters});
            formats.append({start + length, 1, marks_.sides});
        }
        layout->setFormats(formats);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (width < 0) {
            line.setNumColumns(std::numeric_limits<int>::max());
        } else {
            line.setLineWidth(width);
        }
        layout->endLayout();
        return layout;
    }

    qreal widthOf(const MarkedText& text) const
    {
        return text.size() == 0 ? 0 : layOut(text)->lineAt(0).horizontalAdvance();
    }

    // Where the longest start of the text that is at most width wide ends.
    qsizetype fittingStart(const MarkedText& text, qreal width) const
    {
        for (qsizetype piece = firstPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            const qsizetype end = whole ? text.size() : text.cutAtOrBefore(piece);
            const std::unique_ptr<QTextLayout> layout = layOut(text.mid(0, end), width);
            const QTextLine line = layout->lineAt(0);
            // The line breaker lets a run of spaces hang past the width: the
            // text before the run fits, and of the run as many as fit after it.
            const qsizetype fits = line.textLength();
            qsizetype spaces = fits;
            while (spaces > 0 && isHangingSpace(text.shown()[spaces - 1])) {
                --spaces;
            }
            const qsizetype cut =
                text.cutAtOrBefore(spaces + spacesFitting(text, spaces, fits, width - line.naturalTextWidth()));
            if (cut < end || whole) {
                return widestStartWithin(text, cut, width);
            }
        }
    }

    // The longest start of the text at most width wide. Only the characters
    // that may show are marked: a piece of the text, four times longer
    // each time all of it but its last character or so fits.
    TextEnd fittingStartOf(const QString& text, qreal width) const
    {
        for (qsizetype piece = markedPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            MarkedText marked(whole ? QStringView(text) : QStringView(text).first(piece));
            const qsizetype place = fittingStart(marked, width);
            if (whole || place + 2 * characterUnits < marked.size()) {
                return {std::move(marked), place, whole};
            }
        }
    }

    // The longest end of the text at most width wide, likewise.
    TextEnd fittingEndOf(const QString& text, qreal width) const
    {
        for (qsizetype piece = markedPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            MarkedText marked(whole ? QStringView(text) : QStringView(text).last(piece));
            const qsizetype place = fittingEnd(marked, width);
            if (whole || place > 2 * characterUnits) {
                return {std::move(marked), place, whole};
            }
        }
    }

    // Where the longest end of the text that is at most width wide starts.
    qsizetype fittingEnd(const MarkedText& text, qreal width) const
    {
        for (qsizetype piece = firstPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            const qsizetype start = whole ? 0 : text.cutAtOrBefore(text.size() - piece);
            if (!whole && widthOf(text.mid(start, text.size())) <= width) {
                continue;
            }
            // The narrower the later it starts: the first cut that fits.
            const std::vector<qsizetype> cuts = text.cuts(start, text.size());
            const auto first = std::partition_point(cuts.begin(), cuts.end() - 1, [&](qsizetype cut) {
                return widthOf(text.mid(cut, text.size())) > width;
            });
            return *first;
        }
    }

private:
    // A space the line breaker lets hang past the end of a line.
    static bool isHangingSpace(QChar character)
    {
        return character.isSpace() && character.decompositionTag() != QChar::NoBreak;
    }

    // How many of the spaces in [from, to) fit one after another in room.
    qsizetype spacesFitting(const MarkedText& text, qsizetype from, qsizetype to, qreal room) const
    {
        const QFontMetricsF metrics(font_);
        qsizetype count = 0;
        for (qsizetype place = from; place < to; ++place, ++count) {
            room -= metrics.horizontalAdvance(text.shown()[place]);
            if (room < 0) {
                break;
            }
        }
        return count;
    }

    // The longest start of the text up to cut that is at most width wide, laid
    // out on its own: cut itself, unless a shaping across the cut or a first
    // character wider than the width makes it wider.
    qsizetype widestStartWithin(const MarkedText& text, qsizetype cut, qreal width) const
    {
        if (cut == 0 || widthOf(text.mid(0, cut)) <= width) {
            return cut;
        }
        const std::vector<qsizetype> cuts = text.cuts(0, cut);
        const auto first = std::partition_point(cuts.begin() + 1, cuts.end() - 1,
                                                [&](qsizetype place) { return widthOf(text.mid(0, place)) <= width; });
        return *std::prev(first);
    }

    QFont font_;
    Qt::LayoutDirection direction_;
    MarkStyle marks_;
    mutable qsizetype unitsLaidOut_ = 0;
};

// From where to where a mark is drawn in the line: its letters, by the
// places and advances of their glyphs, and the room on their sides.
std::pair<qreal, qreal> markExtent(const QTextLine& line, const MarkedText::Mark& mark, qreal room)
{
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    for (const QGlyphRun& run : line.glyphRuns(static_cast<int>(mark.start), static_cast<int>(mark.length))) {
        const QList<QPointF> places = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype glyph = 0; glyph < places.size(); ++glyph) {
            left = std::min(left, places[glyph].x());
            right = std::max(right, places[glyph].x() + advances[glyph].x());
        }
    }
    return left <= right ? std::pair(left - room, right + room) : std::pair<qreal, qreal>(0, 0);
}

qreal lineAdvance(const QTextLayout& layout)
{
    return layout.lineCount() == 0 ? 0 : layout.lineAt(0).horizontalAdvance();
}

// A tooltip shows at most this many bytes from each end of the text.
constexpr std::size_t toolTipHeldBytes = 1024;

constexpr QChar rightToLeftIsolate = u'\u2067';

// What sets a tooltip's marks side by side apart: a thin space.
constexpr QChar markSpace = u'\u2009';

// The tooltip's lines: pieces of a text, each as wide as the screen at most.
class ToolTipLines {
public:
    ToolTipLines(const QFont& font, const QPaintDevice& device, qreal width) : metrics_(font, &device), width_(width) {}

    // Where each line of the text starts, filling lines between characters.
    std::vector<qsizetype> starts(const MarkedText& text, qreal firstLineTaken = 0)
    {
        std::vector<qsizetype> starts{0};
        const std::vector<qsizetype> cuts = text.cuts(0, text.size());
        qreal taken = firstLineTaken;
        for (std::size_t next = 1; next < cuts.size(); ++next) {
            const QString piece = text.shown().mid(cuts[next - 1], cuts[next] - cuts[next - 1]);
            const qreal character = widthOf(piece) + (piece.startsWith(leftToRightIsolate) ? widthOf(markSpace) : 0);
            if (taken + character > width_ && cuts[next - 1] > starts.back()) {
                starts.push_back(cuts[next - 1]);
                taken = 0;
            }
            taken += character;
        }
        lastTaken_ = taken;
        return starts;
    }

    // How much of its last line the text laid out last takes.
    qreal lastTaken() const noexcept { return lastTaken_; }
    qreal width() const noexcept { return width_; }

    // Marks are measured in the text's font, wider than the smaller one they
    // are shown in, so that a line never ends up wider than measured.
    qreal widthOf(const QString& character)
    {
        const auto known = widths_.constFind(character);
        if (known != widths_.constEnd()) {
            return *known;
        }
        return *widths_.insert(character, metrics_.horizontalAdvance(character));
    }

private:
    QFontMetricsF metrics_;
    qreal width_;
    qreal lastTaken_ = 0;
    QHash<QString, qreal> widths_;
};

// A piece of the text as rich text, its marks set off in markStyle.
QString richText(const MarkedText& text, qsizetype from, qsizetype to, const QString& markStyle)
{
    QString rich;
    qsizetype done = from;
    for (const MarkedText::Mark& mark : text.marks()) {
        if (mark.start < from || mark.start >= to) {
            continue;
        }
        // Marks side by side are set apart, as the row frames each.
        if (done > from && mark.start - done == 2) {
            rich += QString(text.shown()[done]) + markSpace + text.shown()[done + 1];
            done = mark.start;
        }
        rich += text.shown().mid(done, mark.start - done).toHtmlEscaped();
        rich +=
            QStringLiteral("<span style=\"%1\">%2</span>").arg(markStyle, text.shown().mid(mark.start, mark.length));
        done = mark.start + mark.length;
    }
    rich += text.shown().mid(done, to - done).toHtmlEscaped();
    return rich;
}

// How a tooltip sets off its marks: on a background between its own and its
// text's colour.
QString markStyleIn(const QPalette& colours)
{
    QColor markBackground = colours.color(QPalette::ToolTipBase);
    const QColor ink = colours.color(QPalette::ToolTipText);
    markBackground.setRgbF(0.75F * markBackground.redF() + 0.25F * ink.redF(),
                           0.75F * markBackground.greenF() + 0.25F * ink.greenF(),
                           0.75F * markBackground.blueF() + 0.25F * ink.blueF());
    return QStringLiteral("background-color:%1; font-size:small").arg(markBackground.name());
}

// What a tooltip shows of a line: the start of its text, and the end of a
// text cut to its ends, with its marks; and its code.
struct ToolTipText {
    MarkedText head;
    MarkedText tail;  // of a cut text only
    bool cut = false;
    QString code;
    QString markStyle;

    // The tooltip as rich text, its lines at most width wide by the font's
    // own sizes, and at most mostLines of them (at least 3); and how many.
    std::pair<QString, std::size_t> inLines(const QFont& font, const QPaintDevice& device, qreal width,
                                            std::size_t mostLines) const
    {
        const MarkedText& end = cut ? tail : head;
        const MarkedText dots(QStringView(&ellipsis, 1));
        ToolTipLines lines(font, device, width);
        std::vector<qsizetype> headStarts = lines.starts(head);
        std::vector<qsizetype> tailStarts = cut ? lines.starts(tail) : headStarts;
        const bool codeOnItsOwnLine = lines.lastTaken() + lines.widthOf(code) > lines.width();
        const std::size_t codeLines = codeOnItsOwnLine ? 1 : 0;
        // The start and the end, with an ellipsis on a line between them,
        // where the whole would be taller than the screen.
        std::vector<std::pair<qsizetype, qsizetype>> headLines;
        std::vector<std::pair<qsizetype, qsizetype>> tailLines;
        const auto linesOf = [](const std::vector<qsizetype>& starts, qsizetype size, std::size_t first,
                                std::size_t last) {
            std::vector<std::pair<qsizetype, qsizetype>> pieces;
            for (std::size_t line = first; line < last; ++line) {
                pieces.emplace_back(starts[line], line + 1 < starts.size() ? starts[line + 1] : size);
            }
            return pieces;
        };
        if (!cut && headStarts.size() + codeLines <= mostLines) {
            headLines = linesOf(headStarts, head.size(), 0, headStarts.size());
        } else {
            const std::size_t room = mostLines - 1 - codeLines;
            const std::size_t fromHead = std::min(headStarts.size(), room / 2);
            const std::size_t fromTail = std::min(tailStarts.size() - (cut ? 0 : fromHead), room - fromHead);
            headLines = linesOf(headStarts, head.size(), 0, fromHead);
            tailLines = linesOf(tailStarts, end.size(), tailStarts.size() - fromTail, tailStarts.size());
        }

        QStringList rich;
        for (const auto& [from, to] : headLines) {
            rich.append(richText(head, from, to, markStyle));
        }
        if (!tailLines.empty() || cut || (!headLines.empty() && headLines.back().second < head.size())) {
            rich.append(richText(dots, 0, dots.size(), markStyle));
        }
        for (const auto& [from, to] : tailLines) {
            rich.append(richText(end, from, to, markStyle));
        }
        // The text isolated in the direction of its first strong letter, the
        // code after it left to right, and no line broken but where it is
        // broken here.
        const QChar isolate = head.shown().isRightToLeft() ? rightToLeftIsolate : leftToRightIsolate;
        return {QStringLiteral("<p dir=\"ltr\" style=\"white-space:pre\">") + isolate +
                    rich.join(QStringLiteral("<br>")) + popDirectionalIsolate +
                    (codeOnItsOwnLine ? QStringLiteral("<br>") : QString()) + code.toHtmlEscaped() +
                    QStringLiteral("</p>"),
                static_cast<std::size_t>(rich.size()) + codeLines};
    }
};

// Draws nothing; keeps the pen that the first text was written with.
class TextPenEngine final : public QPaintEngine {
public:
    TextPenEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::optional<QColor> textColour() const { return textColour_; }

    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if ((state.state() & QPaintEngine::DirtyPen) != 0) {
            pen_ = state.pen();
        }
    }
    void drawTextItem(const QPointF& /*point*/, const QTextItem& /*item*/) override
    {
        if (!textColour_) {
            textColour_ = pen_.color();
        }
    }
    void drawPixmap(const QRectF& /*area*/, const QPixmap& /*pixmap*/, const QRectF& /*source*/) override {}
    void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
    void drawPath(const QPainterPath& /*path*/) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QPen pen_;
    std::optional<QColor> textColour_;
};

class TextPenDevice final : public QPaintDevice {
public:
    TextPenDevice(const QSize& size, const QWidget& widget) : size_(size), widget_(widget) {}

    std::optional<QColor> textColour() const { return engine_.textColour(); }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return widget_.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return widget_.logicalDpiY();
        case PdmWidthMM:
            return size_.width() * 254 / (10 * widget_.logicalDpiX());
        case PdmHeightMM:
            return size_.height() * 254 / (10 * widget_.logicalDpiY());
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        default:
            // Metrics this device has no value of its own for (the encoded
            // pixel ratio of newer Qt) as any device answers them.
            return QPaintDevice::metric(metric);
        }
    }

private:
    mutable TextPenEngine engine_;
    QSize size_;
    const QWidget& widget_;
};

}  // namespace

MarkedText::MarkedText(QStringView whole)
{
    const QString bounded = withBoundedCharacters(whole);
    shown_.reserve(bounded.size());
    splitAtMarks(
        bounded, [this](QStringView run) { shown_.append(run); },
        [this](QLatin1String mark) {
            shown_.append(leftToRightIsolate);
            marks_.push_back({shown_.size(), mark.size()});
            shown_.append(mark);
            shown_.append(popDirectionalIsolate);
        });
}

MarkedText MarkedText::mid(qsizetype from, qsizetype to) const
{
    MarkedText piece;
    piece.shown_ = shown_.mid(from, to - from);
    const auto byStart = [](const Mark& mark, qsizetype place) { return mark.start < place; };
    const auto first = std::lower_bound(marks_.begin(), marks_.end(), from, byStart);
    const auto last = std::lower_bound(first, marks_.end(), to, byStart);
    piece.marks_.reserve(static_cast<std::size_t>(last - first));
    for (auto mark = first; mark != last; ++mark) {
        piece.marks_.push_back({mark->start - from, mark->length});
    }
    return piece;
}

void MarkedText::append(const MarkedText& more)
{
    for (const Mark& mark : more.marks_) {
        marks_.push_back({mark.start + shown_.size(), mark.length});
    }
    shown_.append(more.shown_);
}

bool MarkedText::insideMark(qsizetype position) const
{
    // A mark's isolate starts one place before its letters and ends one after.
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                        [](qsizetype place, const Mark& mark) { return place < mark.start; });
    if (after == marks_.begin()) {
        return false;
    }
    const Mark& mark = *std::prev(after);
    return position <= mark.start + mark.length;
}

std::vector<bool> MarkedText::boundaries(qsizetype from, qsizetype to) const
{
    // Whether a character ends at a place depends on the one after it and on
    // a few before it (only runs of flags' letters or of marks attached to an
    // emoji longer than the context reach further).
    constexpr qsizetype context = 32;
    const qsizetype first = std::max<qsizetype>(0, from - context);
    const qsizetype last = std::min(shown_.size(), to + 2);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown_.constData() + first, last - first);
    std::vector<bool> atBoundary;
    for (qsizetype position = from; position <= to; ++position) {
        characters.setPosition(position - first);
        atBoundary.push_back(position <= 0 || position >= shown_.size() ||
                             (characters.isAtBoundary() && !insideMark(position)));
    }
    return atBoundary;
}

std::vector<qsizetype> MarkedText::cuts(qsizetype from, qsizetype to) const
{
    std::vector<qsizetype> cuts;
    const std::vector<bool> atBoundary = boundaries(from, to);
    for (qsizetype position = from; position <= to; ++position) {
        if (atBoundary[static_cast<std::size_t>(position - from)]) {
            cuts.push_back(position);
        }
    }
    return cuts;
}

qsizetype MarkedText::cutAtOrBefore(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, shown_.size());
    for (;;) {
        // Looked for in steps of a few places back.
        const qsizetype from = std::max<qsizetype>(0, position - 8);
        const std::vector<bool> atBoundary = boundaries(from, position);
        for (qsizetype place = position; place >= from; --place) {
            if (atBoundary[static_cast<std::size_t>(place - from)]) {
                return place;
            }
        }
        position = from - 1;
    }
}

CodeLineLayout::CodeLineLayout(std::string_view line, const QFont& font, int width) : font_(font)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    const bool cut = parts.text.size() > 2 * rowHeldBytes;
    const QString start = fromBytes(cut ? utf8Prefix(parts.text, rowHeldBytes) : parts.text);
    const QString end = cut ? fromBytes(utf8Suffix(parts.text, rowHeldBytes)) : start;
    const Typesetter text(font, firstStrongIsRightToLeft(start) ? Qt::RightToLeft : Qt::LeftToRight);

    const Typesetter digits(font, Qt::LeftToRight);
    code_ = digits.layOut(MarkedText(fromBytes(parts.code)));
    const int codeWidth = ceilToInt(lineAdvance(*code_));
    const int room = std::max(0, width - codeWidth);
    // A text cut to its ends cannot show whole: only the others are fitted
    // whole first.
    TextEnd head;
    if (!cut) {
        head = text.fittingStartOf(start, room);
    }
    if (!cut && head.whole && head.place == head.marked.size()) {
        shown_ = std::move(head.marked);
    } else {
        elided_ = true;
        const MarkedText dots(QStringView(&ellipsis, 1));
        const qreal rest = room - text.widthOf(dots);
        if (rest >= 0) {
            head = text.fittingStartOf(start, rest / 2);
            shown_ = head.marked.mid(0, head.place);
            const TextEnd tail = text.fittingEndOf(end, rest - text.widthOf(shown_));
            // Of a text marked whole both ends are places in the same marks.
            const qsizetype endStart = !cut && head.whole && tail.whole ? std::max(tail.place, head.place) : tail.place;
            shown_.append(dots);
            shown_.append(tail.marked.mid(endStart, tail.marked.size()));
        }
    }
    text_ = text.layOut(shown_);
    unitsLaidOut_ = text.unitsLaidOut() + digits.unitsLaidOut();
    textWidth_ = std::min(room, ceilToInt(lineAdvance(*text_)));
    codeLeft_ = width < codeWidth ? width - codeWidth : textWidth_;
}

int CodeLineLayout::baseline(int height) const
{
    const QFontMetrics metrics(font_);
    return (height - metrics.height()) / 2 + metrics.ascent();
}

void CodeLineLayout::draw(QPainter& painter, const QRect& area, const QColor& ink) const
{
    const int baselineY = area.top() + baseline(area.height());
    const QFontMetrics metrics(font_);
    const qreal markRoom = MarkStyle(font_).room;
    painter.save();
    painter.setPen(ink);
    painter.setClipRect(QRect(area.left(), area.top(), textWidth_, area.height()), Qt::IntersectClip);
    if (text_->lineCount() > 0) {
        const QTextLine line = text_->lineAt(0);
        const QPointF origin(area.left(), baselineY - line.ascent());
        // Each mark in a frame of its own, so that it reads as a mark and
        // marks side by side read as several.
        QColor fill = ink;
        fill.setAlphaF(0.15F);
        QColor frame = ink;
        frame.setAlphaF(0.6F);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(frame, 1));
        painter.setBrush(fill);
        for (const MarkedText::Mark& mark : shown_.marks()) {
            const auto [left, right] = markExtent(line, mark, markRoom);
            const QRectF box(origin.x() + left, baselineY - metrics.ascent(), right - left, metrics.height());
            painter.drawRoundedRect(box.adjusted(0.5, 1.5, -0.5, -1.5), 2, 2);
        }
        painter.restore();
        text_->draw(&painter, origin);
    }
    painter.restore();
    painter.save();
    painter.setPen(ink);
    painter.setClipRect(area, Qt::IntersectClip);
    if (code_->lineCount() > 0) {
        code_->draw(&painter, QPointF(area.left() + codeLeft_, baselineY - code_->lineAt(0).ascent()));
    }
    painter.restore();
}

QString codeLineToolTip(std::string_view line, const QPalette& colours, const QFont& font, const QSize& screen,
                        QPaintDevice& device)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    const bool cut = parts.text.size() > 2 * toolTipHeldBytes;
    const ToolTipText text{
        MarkedText(fromBytes(cut ? utf8Prefix(parts.text, toolTipHeldBytes) : parts.text)),
        cut ? MarkedText(fromBytes(utf8Suffix(parts.text, toolTipHeldBytes))) : MarkedText(),
        cut,
        fromBytes(parts.code),
        markStyleIn(colours),
    };

    // The tooltip shows its text in a document as this one lays it out: in
    // the tooltip's font at the device's resolution, and whichever fonts the
    // machine falls back on for characters it lacks, whose lines may be
    // taller or wider. Room for the tooltip's frame and margins is left on
    // each side.
    QTextDocument laidOut;
    laidOut.documentLayout()->setPaintDevice(&device);
    laidOut.setDefaultFont(font);
    const QFontMetricsF metrics(font, &device);
    const QSizeF room(screen.width() - 4 * metrics.height(), screen.height() - 2 * metrics.height());
    const qreal margins = 2 * laidOut.documentMargin();
    const qreal narrowest = metrics.averageCharWidth();
    // The lines are first fitted by the font's own sizes, then measured as
    // laid out, and fewer or narrower ones made while they do not fit: each
    // turn makes them fewer or narrower, down to three or a character's
    // width, so the turns end.
    qreal width = std::max(narrowest, room.width() - margins);
    std::size_t mostLines =
        static_cast<std::size_t>(std::max<qreal>(3, std::floor((room.height() - margins) / metrics.lineSpacing())));
    for (;;) {
        const auto [rich, lineCount] = text.inLines(font, device, width, mostLines);
        laidOut.setHtml(rich);
        const QSizeF size = laidOut.size();
        const bool tooWide = size.width() > room.width() && width > narrowest;
        const bool tooTall = size.height() > room.height() && lineCount > 3;
        if (!tooWide && !tooTall) {
            return rich;
        }
        if (tooWide) {
            width = std::max(narrowest, width - std::ceil(size.width() - room.width()));
        }
        if (tooTall) {
            const qreal lineHeight = (size.height() - margins) / static_cast<qreal>(lineCount);
            const auto fitting = static_cast<std::size_t>(std::floor((room.height() - margins) / lineHeight));
            mostLines = std::max<std::size_t>(3, std::min(lineCount - 1, fitting));
        }
    }
}

QColor itemTextColour(const QStyleOptionViewItem& option, const QWidget& widget)
{
    QStyleOptionViewItem probe = option;
    probe.text = QStringLiteral("x");
    probe.features |= QStyleOptionViewItem::HasDisplay;
    TextPenDevice device(QSize(option.rect.right() + 1, option.rect.bottom() + 1), widget);
    {
        QPainter painter(&device);
        widget.style()->drawControl(QStyle::CE_ItemViewItem, &probe, &painter, &widget);
    }
    const QPalette::ColorRole role =
        (option.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text;
    return device.textColour().value_or(option.palette.color(role));
}

QString accessibleLine(std::string_view line)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    // A character is at most four bytes: these many bytes hold the ends.
    constexpr auto endBytes = static_cast<std::size_t>(4 * accessibleEnds);
    const auto characters = static_cast<qsizetype>(
        std::count_if(parts.text.begin(), parts.text.end(), [](char byte) { return !isContinuation(byte); }));
    QString given;
    if (characters <= 2 * accessibleEnds) {
        appendBracketingMarks(given, fromBytes(parts.text));
    } else {
        const QString start = fromBytes(utf8Prefix(parts.text, endBytes));
        const QString end = fromBytes(utf8Suffix(parts.text, endBytes));
        appendBracketingMarks(given, QStringView(start).first(unitsOfFirst(start, accessibleEnds)));
        given += ellipsis;
        appendBracketingMarks(given, QStringView(end).last(unitsOfLast(end, accessibleEnds)));
        const auto count = static_cast<int>(characters);
        //: The length of a long line, which a screen reader is given only the ends of.
        const QString length = QCoreApplication::translate("ui::TListBox", "%n characters", "", count);
        given += QStringLiteral(" [") + length + u']';
    }
    given += fromBytes(parts.code);
    return given;
}

std::string_view utf8Prefix(std::string_view text, std::size_t most) noexcept
{
    if (text.size() <= most) {
        return text;
    }
    // A character is at most four bytes: its first byte lies at most three
    // bytes before the cut.
    std::size_t cut = most;
    for (std::size_t back = 0; back < 3 && cut > 0 && isContinuation(text[cut]); ++back) {
        --cut;
    }
    return text.substr(0, isContinuation(text[cut]) ? most : cut);
}

std::string_view utf8Suffix(std::string_view text, std::size_t most) noexcept
{
    if (text.size() <= most) {
        return text;
    }
    // The character the cut falls in starts at most three bytes before it;
    // the suffix starts after that character's last byte.
    std::size_t cut = text.size() - most;
    std::size_t first = cut;
    for (std::size_t back = 0; back < 3 && first > 0 && isContinuation(text[first]); ++back) {
        --first;
    }
    if (isContinuation(text[first])) {
        return text.substr(cut);
    }
    for (std::size_t forward = 0; forward < 3 && cut < text.size() && isContinuation(text[cut]); ++forward) {
        ++cut;
    }
    return text.substr(cut);
}

}  // namespace ui
