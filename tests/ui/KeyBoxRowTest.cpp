// What one row of KeyBox shows: the text, then " = $" and its code whole and
// in order whatever the text's script, length or invisible characters; the
// marks of what would not show; the style's item rules; the tooltip of a
// row too narrow for its line. Read from the pixels of the real window, and
// from the layout the row is drawn with.

#include "ui/CodeLineLayout.h"
#include "ui/CodeLineToolTip.h"
#include "ui/HashTest.h"
#include "ui/MarkedText.h"
#include "ui/TextBytes.h"
#include "ui/TextEnds.h"

#include "hashcodes/ElfHash.h"

#include "WindowDriver.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QRawFont>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// Checks KeyBox's rows in two ways: by pixels grabbed from the shown window and by
// ui::CodeLineLayout built directly for a given font and width. For the pixels, ShowAlone puts one
// line in the list, Row grabs it, and RowPixels looks for the code by drawing it alone and
// comparing. For the layout, the text expected comes from WithMarks. The window is made anew for
// each test and data row, so list, size and style do not carry over. Tests that need focus or the
// clipboard call Activate, and skip where there is no keyboard.
constexpr QChar popDirectionalIsolate = u'\u2069';

QString Text(std::string_view bytes)
{
    return ui::fromBytes(bytes);
}

// Adds whole pieces only, so no character is split and the result can be shorter than asked: 2,000
// bytes of the 13-byte "_ZN3foo3barEv" give 153 pieces, 1,989 bytes. A piece longer than the limit
// gives an empty text. The piece itself must not be empty, or the loop would not end.
std::string Repeated(std::string_view piece, std::size_t bytes)
{
    std::string text;
    while (text.size() + piece.size() <= bytes) {
        text += piece;
    }
    return text;
}

// A row's pixels, with where a text drawn alone in the row's font and
// colours is found in them.
class RowPixels {
public:
    // The image must be in Format_RGB32, as Find reads its lines as QRgb values. The base is the
    // background colour: any pixel that differs from it counts as ink.
    RowPixels(QImage image, QColor base) : image_(std::move(image)), base_(base.rgb()) {}

    const QImage& Image() const { return image_; }

    // The left edges of every place where the text, drawn alone in that
    // font and colour, is found pixel for pixel.
    QList<QPoint> Find(const QString& text, const QFont& font, const QColor& ink) const
    {
        const QImage drawn = Drawn(text, font, ink);
        const QRect inked = Inked(drawn);
        QList<QPoint> found;
        // A text that leaves no ink, such as spaces alone, has nothing to look for and counts as
        // not found.
        if (inked.isEmpty()) {
            return found;
        }
        const QImage glyphs = drawn.copy(inked);
        // Every pixel must be equal, background between the strokes included. Anything drawn over
        // the text, cut off it or drawn in another colour makes the match fail.
        const auto matchesAt = [&](int left, int top) {
            for (int y = 0; y < glyphs.height(); ++y) {
                const auto* want = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
                const auto* have = reinterpret_cast<const QRgb*>(image_.constScanLine(top + y)) + left;
                if (!std::equal(want, want + glyphs.width(), have)) {
                    return false;
                }
            }
            return true;
        };
        // The bounds let the glyphs touch the last column and line. If they are larger than the
        // row, the loops do not run and nothing is found.
        for (int y = 0; y + glyphs.height() <= image_.height(); ++y) {
            for (int x = 0; x + glyphs.width() <= image_.width(); ++x) {
                if (matchesAt(x, y)) {
                    // Turns the place of the ink back into the place where the text was started.
                    // If the ink began at 6 in the drawing, with a margin of 4, a match at 100
                    // means the text starts at 98. The y is the top of the ink, not the baseline.
                    found.append(QPoint(x - inked.left() + margin, y));
                }
            }
        }
        return found;
    }

    // The columns that hold anything but the background, from a column on.
    QRect Inked(int from = 0) const
    {
        // right() is the last inked column itself. With no ink at all it is -1, so even column 0
        // lies past it and the result is empty.
        const QRect all = Inked(image_);
        return from > all.right() ? QRect() : all.intersected(QRect(from, 0, image_.width() - from, image_.height()));
    }

    // Whether anything but the background lies right of a column.
    bool InkRightOf(int column) const
    {
        // The given column does not count itself; looking begins one to its right.
        for (int y = 0; y < image_.height(); ++y) {
            for (int x = column + 1; x < image_.width(); ++x) {
                if (image_.pixel(x, y) != base_) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    // Room on both sides for strokes that reach past the text's advance width. Find takes it off
    // again when it reports a place.
    static constexpr int margin = 4;

    QImage Drawn(const QString& text, const QFont& font, const QColor& ink) const
    {
        // As high as the row, with the baseline at the font's ascent, so the glyphs have the same
        // room as in a row one font height tall.
        QImage drawn(QFontMetrics(font).horizontalAdvance(text) + 2 * margin, image_.height(), QImage::Format_RGB32);
        drawn.fill(base_);
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QPoint(margin, QFontMetrics(font).ascent()), text);
        return drawn;
    }

    QRect Inked(const QImage& image) const
    {
        QRect inked;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != base_) {
                    // Uniting with an empty rectangle gives the other one, so the first inked
                    // pixel starts the bounds and needs no case of its own.
                    inked |= QRect(x, y, 1, 1);
                }
            }
        }
        return inked;
    }

    QImage image_;
    QRgb base_;
};

// The text as a row is meant to show it: each character that would not
// show stands as its mark, isolated (which marks: CodeLineTextTest).
QString WithMarks(const QString& text)
{
    return ui::MarkedText(text).shown();
}

// A tooltip's text laid out as its label lays it out on a device: in the
// tooltip's font at the device's resolution, and where a character is not in
// it, in the font the machine falls back on; broken into lines only where
// the text breaks it.
std::unique_ptr<QTextDocument> LaidOut(const QString& tip, QPaintDevice& device)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(&device);
    document->setDefaultFont(QToolTip::font());
    document->setHtml(tip);
    // Asking its size lays it out.
    static_cast<void>(document->size());
    return document;
}

// Where in a laid-out document's text a piece of it first is; -1 where it
// is not.
int PlaceOf(const QTextDocument& document, const QString& piece)
{
    const QTextCursor found = document.find(piece, 0, QTextDocument::FindCaseSensitively);
    return found.isNull() ? -1 : found.selectionStart();
}

// Where the characters from a place of a laid-out document's text on are
// drawn, from their leftmost glyph's left to their rightmost glyph's right.
struct Extent {
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
};

Extent ExtentOf(const QTextDocument& document, int place, int length)
{
    Extent extent;
    const QTextBlock block = document.findBlock(place);
    for (const QGlyphRun& run : block.layout()->glyphRuns(place - block.position(), length)) {
        const QList<QPointF> places = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype glyph = 0; glyph < places.size(); ++glyph) {
            extent.left = std::min(extent.left, places[glyph].x());
            extent.right = std::max(extent.right, places[glyph].x() + advances[glyph].x());
        }
    }
    return extent;
}

// The height of a tooltip's first line, as its label lays it out.
int FirstLineHeight(const QString& tip, QPaintDevice& device)
{
    const auto shown = LaidOut(tip, device);
    return static_cast<int>(std::ceil(shown->firstBlock().layout()->lineAt(0).height()));
}

// The contrast of two colours as WCAG defines it, from 1 (the same
// lightness) to 21 (black and white).
double Contrast(QRgb one, QRgb other)
{
    const auto luminance = [](QRgb colour) {
        const auto linear = [](int channel) {
            const double value = channel / 255.0;
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
    };
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// The marks a tooltip shows, read from its pixels: the flat colour most of
// it is in besides its own background; and on its first line (lineHeight
// rows from the first that holds that colour), a box for each run of
// columns that hold it: of a line of marks alone, a box for each mark,
// which holds its letters.
struct ShownMarks {
    QRgb background = 0;
    qsizetype pixels = 0;
    std::vector<QRect> onFirstLine;
};

ShownMarks MarksIn(const QImage& tip, QRgb base, int lineHeight)
{
    ShownMarks marks;
    QHash<QRgb, qsizetype> counts;
    for (int y = 0; y < tip.height(); ++y) {
        for (int x = 0; x < tip.width(); ++x) {
            if (tip.pixel(x, y) != base) {
                ++counts[tip.pixel(x, y)];
            }
        }
    }
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > marks.pixels) {
            marks.background = count.key();
            marks.pixels = count.value();
        }
    }
    const auto held = [&](int x, int y) { return tip.pixel(x, y) == marks.background; };
    const auto rowHolds = [&](int y) {
        for (int x = 0; x < tip.width(); ++x) {
            if (held(x, y)) {
                return true;
            }
        }
        return false;
    };
    int top = 0;
    while (top < tip.height() && !rowHolds(top)) {
        ++top;
    }
    const int bottom = std::min(tip.height(), top + lineHeight) - 1;
    for (int x = 0; x < tip.width(); ++x) {
        bool holds = false;
        for (int y = top; y <= bottom && !holds; ++y) {
            holds = held(x, y);
        }
        if (!holds) {
            continue;
        }
        if (!marks.onFirstLine.empty() && marks.onFirstLine.back().right() == x - 1) {
            marks.onFirstLine.back().setRight(x);
        } else {
            marks.onFirstLine.emplace_back(QPoint(x, top), QPoint(x, bottom));
        }
    }
    return marks;
}

// The first and last columns of each mark's frame in a row's image, left
// to right: a frame's inside is the ink at 15% over the base, in a column
// for a good part of the row's height (a letter's edges have that shade
// in a pixel or two), and over a few columns at least (a letter of a
// fallback font, placed between pixels, may have it down one column).
std::vector<std::pair<int, int>> MarkFrames(const QImage& row, const QColor& ink, const QColor& base)
{
    const auto near = [](QRgb pixel, double red, double green, double blue) {
        return std::abs(qRed(pixel) - red) <= 3 && std::abs(qGreen(pixel) - green) <= 3 &&
               std::abs(qBlue(pixel) - blue) <= 3;
    };
    std::vector<std::pair<int, int>> frames;
    for (int x = 0; x < row.width(); ++x) {
        int filled = 0;
        for (int y = 0; y < row.height(); ++y) {
            filled += near(row.pixel(x, y), 0.15 * ink.red() + 0.85 * base.red(),
                           0.15 * ink.green() + 0.85 * base.green(), 0.15 * ink.blue() + 0.85 * base.blue())
                          ? 1
                          : 0;
        }
        if (4 * filled < row.height()) {
            continue;
        }
        if (frames.empty() || frames.back().second != x - 1) {
            frames.emplace_back(x, x);
        } else {
            frames.back().second = x;
        }
    }
    constexpr int narrowest = 3;
    std::erase_if(frames, [](const std::pair<int, int>& frame) { return frame.second - frame.first + 1 < narrowest; });
    return frames;
}

// Marks side by side, none the same as the one before it: shown one by one
// where a run of one mark is shown once with its count.
std::string TwoMarksInTurn(std::size_t count)
{
    std::string marks;
    for (std::size_t mark = 0; mark < count; ++mark) {
        marks += mark % 2 == 0 ? '\x01' : '\x02';
    }
    return marks;
}

// Texts in the scripts and with the characters a row must show rightly.
const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";          // shalom
const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // marhaba
const std::string devanagari =
    "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D"
    "\xE0\xA4\xA4\xE0\xA5\x87";                                                   // namaste
const std::string technologist = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";  // woman, ZWJ, laptop
const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";                      // F, R
const std::string zwsp = "\xE2\x80\x8B";
const std::string bom = "\xEF\xBB\xBF";
// rlo (U+202E) and lre (U+202A) open a stretch with a direction of its own, and pdf (U+202C)
// closes it. Left open in a line drawn as one plain text, they would reorder the code that
// follows, which is what the rows with them test.
const std::string rlo = "\xE2\x80\xAE";
const std::string lre = "\xE2\x80\xAA";
const std::string pdf = "\xE2\x80\xAC";
const std::string shy = "\xC2\xAD";
const std::string nel = "\xC2\x85";
const std::string lineSeparator = "\xE2\x80\xA8";

}  // namespace

class KeyBoxRowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    // Shows the line of text alone in the list, at a window width.
    void ShowAlone(const std::string& text, int windowWidth)
    {
        // The list is emptied first so that the new line is row 0, where the tests look for it.
        form->KeyBox->Items().ClearCodeLines();
        form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine(text));
        form->resize(windowWidth, form->height());
        QCoreApplication::processEvents();
        // The list must span the window and have no vertical scroll bar taking room, or the widths
        // the tests name would mean something else. A failure here marks the test as failed but
        // returns only from this helper.
        QCOMPARE(form->KeyBox->viewport()->width(), windowWidth - 2 * form->KeyBox->frameWidth());
    }

    RowPixels Row(int row) const
    {
        const int height = form->KeyBox->fontMetrics().height();
        return {form->KeyBox->viewport()
                    ->grab(QRect(0, row * height, form->KeyBox->viewport()->width(), height))
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32),
                form->KeyBox->palette().color(QPalette::Base)};
    }

    QColor Ink() const { return form->KeyBox->palette().color(QPalette::Text); }

    // What a tooltip is measured on: the list, on the window's screen.
    QPaintDevice& Device() const { return *form->KeyBox->viewport(); }

    // For what needs the keyboard's focus or the clipboard; on X11 no
    // window manager activates the window.
    void Activate()
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // The Wayland compositor the tests run under (Weston, headless) has no
    // seat: no keyboard to give the focus with, no clipboard.
    static bool HasKeyboard() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

private slots:
    // Waits only until the window is on screen, not until it is active, because without a seat it
    // would never become active. Tests that need that call Activate themselves.
    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup() { form.reset(); }

    void fontsForEveryScriptAreInstalled()
    {
        // Otherwise the rows below would show empty boxes, and the tests
        // would not see what a reader sees.
        for (const std::string& text : {hebrew, arabic, devanagari, technologist, flag, "abc"s}) {
            QTextLayout layout(Text(text), form->KeyBox->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                // Glyph 0 is what a font gives for a character it does not have. The layout has
                // already tried the fallback fonts, so a 0 left here means that none of them has
                // it.
                QVERIFY2(!run.glyphIndexes().contains(0),
                         qPrintable(QString("no font has a glyph of \"%1\" (%2 has not)")
                                        .arg(Text(text), run.rawFont().familyName())));
            }
        }
    }

    void theCodeShowsWholeAndInOrderAfterTheText_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<int>("windowWidth");
        // The texts mix directions, characters without a shape, clusters of several code points
        // and great lengths, as each can move, hide or push out the code. The s suffix on the
        // controls keeps the NUL and what follows it. The Hebrew pieces take 9 bytes for 5
        // characters, so their row asks for twice the bytes.
        const std::pair<const char*, std::string> texts[] = {
            {"Hebrew", hebrew},
            {"Arabic", arabic},
            {"mixed left to right and right to left with digits", "abc " + hebrew + " 123"},
            {"right to left, then digits", hebrew + " 12"},
            {"digits, then right to left", "12 " + arabic},
            {"a tab", "a\tb"},
            {"a zero width space inside a word", "pri" + zwsp + "ntf"},
            {"a byte order mark", bom + "bom"},
            {"a right-to-left override", rlo + "abc 123"},
            {"an override before right to left and digits", rlo + hebrew + " 12"},
            {"an embedding left open", lre + arabic + " 1"},
            {"an embedding popped", lre + "x" + pdf + hebrew},
            {"a line separator", "a" + lineSeparator + "b"},
            {"controls", "a\0b\x01\x7F"s + nel},
            {"Devanagari", devanagari},
            {"an emoji with a zero width joiner", technologist},
            {"a flag", flag},
            {"2,000 characters", Repeated("_ZN9Namespace5Class6methodEv", 2000)},
            {"2,000 right-to-left characters", Repeated(hebrew + " ", std::size_t{2000} * 2)},
            {"2,000 characters ending right to left", Repeated("x", 1990) + hebrew},
            {"a 16 MiB line", Repeated("abcdefghijklmnop", std::size_t{16} << 20)},
            {"the empty text", ""},
        };
        for (const auto& [name, text] : texts) {
            // Each text runs at three widths, so that short ones are seen whole and long ones
            // shortened; the longest do not fit even at 640.
            for (const int width : {237, 150, 640}) {
                QTest::addRow("%s, window %d wide", name, width) << text << width;
            }
        }
    }

    void theCodeShowsWholeAndInOrderAfterTheText()
    {
        QFETCH(std::string, text);
        QFETCH(int, windowWidth);
        ShowAlone(text, windowWidth);
        const RowPixels row = Row(0);
        // The code part includes the " = $" before the digits. Text builds its QString within this
        // statement, while the line made by CodeLine still exists.
        const QString code = Text(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code);
        const QList<QPoint> found = row.Find(code, form->KeyBox->font(), Ink());
        // No match means the code is cut, reordered or drawn over; two would mean it is drawn
        // twice.
        QVERIFY2(found.size() == 1, qPrintable(QString("\"%1\" found %2 times").arg(code).arg(found.size())));
        // Nothing of the text comes after the code, and the text comes first.
        const int codeEnd = found.front().x() + QFontMetrics(form->KeyBox->font()).horizontalAdvance(code);
        QVERIFY2(!row.InkRightOf(codeEnd), "something is drawn after the code");
        QVERIFY(codeEnd <= row.Image().width());
        const QRect textInk = row.Inked().intersected(QRect(0, 0, found.front().x(), row.Image().height()));
        // Ink must stand before the code exactly when there is a text. Texts made of invisible
        // characters count too, as their marks leave ink.
        QCOMPARE(!textInk.isEmpty(), !text.empty());
    }

    void aRowTooNarrowShowsTheTextsStartAndEnd_data()
    {
        QTest::addColumn<std::string>("text");
        // Of the room, what may stay unused, in characters: less than what
        // comes next at each end.
        QTest::addColumn<int>("unused");
        const std::string middle = Repeated("_middle_", 1000);
        QTest::newRow("left to right") << "START" + middle + "END" << 2;
        QTest::newRow("right to left") << hebrew + Repeated(hebrew + " ", 1000) + arabic << 2;
        // A mark is wider than a letter, so when the next one does not fit, more room is left over
        // than with letters.
        QTest::newRow("a mark at each end") << "\t" + middle + "\t" << 3;
        QTest::newRow("16 MiB") << "START" + Repeated(middle, std::size_t{16} << 20) + "END" << 2;
        // The x moves every two-byte character to an odd offset, so a cut after 4,096 bytes, or
        // 4,096 before the end, falls inside one. The check for replacement characters would then
        // show a cut made without regard to characters.
        QTest::newRow("16 MiB of two-byte characters") << "x" + Repeated("\xC3\xA9", std::size_t{16} << 20) + "y" << 2;
    }

    void aRowTooNarrowShowsTheTextsStartAndEnd()
    {
        QFETCH(std::string, text);
        QFETCH(int, unused);
        // The ends alone are enough to compare with, and keep the 16 MiB rows from being marked as
        // a whole. They must be longer than what the widest row can show.
        const QString start = WithMarks(Text(ui::utf8Prefix(text, 4096)));
        const QString end = WithMarks(Text(ui::utf8Suffix(text, 4096)));
        for (const int width : {120, 229, 1260}) {
            const ui::CodeLineLayout row(hashcodes::CodeLine(text), form->KeyBox->font(), width);
            const QString shown = row.shownText().shown();
            const QString context = QString("%1 wide: \"%2\"").arg(width).arg(shown);
            QVERIFY2(row.elided(), qPrintable(context));
            // One ellipsis parts the shown text in two: what stands before it must begin the real
            // text, and what stands after it must end it.
            QVERIFY2(shown.count(u'\u2026') == 1, qPrintable(context));
            const qsizetype dots = shown.indexOf(u'\u2026');
            const QString before = shown.left(dots);
            const QString after = shown.mid(dots + 1);
            QVERIFY2(start.startsWith(before), qPrintable(context));
            QVERIFY2(end.endsWith(after), qPrintable(context));
            // At 120 pixels there may be room for one end only or for neither; from 229 on both
            // must show.
            QVERIFY2(width < 229 || (!before.isEmpty() && !after.isEmpty()), qPrintable(context));
            QVERIFY2(!shown.contains(QChar::ReplacementCharacter), qPrintable(context));
            // A negative value would mean that the code starts outside the row, at its left.
            QVERIFY2(row.codeLeft() >= 0, qPrintable(context));
            // The room is used.
            const QFontMetrics metrics(form->KeyBox->font());
            const int codeWidth =
                metrics.horizontalAdvance(Text(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code));
            // What is left between the code's end and the row's right edge. With an average
            // character of 7 pixels and 2 allowed, it may be at most 15, the last pixel being for
            // rounding.
            QVERIFY2(width - codeWidth - row.codeLeft() <= unused * metrics.averageCharWidth() + 1,
                     qPrintable(context + QString(": the code at %1").arg(row.codeLeft())));
        }
        // At the widest, the text's very ends show.
        const ui::CodeLineLayout wide(hashcodes::CodeLine(text), form->KeyBox->font(), 1260);
        QVERIFY(start.startsWith(wide.shownText().shown().left(5)));
        // Guards against a layout that passes the checks above by showing next to nothing.
        QVERIFY(wide.shownText().shown().size() > 40);
    }

    void aRowsWorkIsBoundedWhateverItsText_data()
    {
        QTest::addColumn<std::string>("text");
        const std::string technologist = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";
        QTest::newRow("a run of 8,000 spaces") << "a" + std::string(8000, ' ') + "b";
        QTest::newRow("spaces after a word") << "word" + std::string(8000, ' ');
        QTest::newRow("600 tabs") << "a" + std::string(600, '\t') + "b";
        QTest::newRow("4,000 NULs") << std::string(4000, '\0');
        QTest::newRow("mixed directions") << Repeated("abc " + hebrew + " 123 ", 8000);
        // The letter and its marks are one character to the reader, so a layout that cuts between
        // characters finds no place to cut in 8,001 bytes.
        QTest::newRow("a letter under 4,000 combining marks") << "a" + Repeated("\xCC\x81", 8000);
        QTest::newRow("emoji sequences") << Repeated(technologist, 8000);
        QTest::newRow("a 100,000-character line") << std::string(100'000, 'x');
        QTest::newRow("16 MiB of spaces") << "a" + std::string(std::size_t{16} << 20, ' ') + "b";
    }

    void aRowsWorkIsBoundedWhateverItsText()
    {
        // Measured in code units laid out, beside letters of the same length.
        QFETCH(std::string, text);
        const std::string letters = Repeated("_ZN3foo3barEv", text.size());
        for (const int width : {120, 229, 1260}) {
            const ui::CodeLineLayout hard(hashcodes::CodeLine(text), form->KeyBox->font(), width);
            const ui::CodeLineLayout plain(hashcodes::CodeLine(letters), form->KeyBox->font(), width);
            // Counting code units and not time makes the result the same on any machine. If
            // letters take 300 units at some width, the hard text may take up to 1,200, whether it
            // has 600 tabs or 16 MiB of spaces.
            QVERIFY2(hard.unitsLaidOut() <= 4 * plain.unitsLaidOut(),
                     qPrintable(QString("%1 wide: %2 code units laid out, letters %3")
                                    .arg(width)
                                    .arg(hard.unitsLaidOut())
                                    .arg(plain.unitsLaidOut())));
        }
    }

    void aRowThatFitsShowsItsWholeText()
    {
        for (const std::string& text : {"printf"s, hebrew + " 12", ""s, "a\tb"s, technologist}) {
            const ui::CodeLineLayout row(hashcodes::CodeLine(text), form->KeyBox->font(), 229);
            QVERIFY(!row.elided());
            QCOMPARE(row.shownText().shown(), WithMarks(Text(text)));
        }
    }

    void aRowNarrowerThanItsCodeShowsTheCodesEnd()
    {
        const QFont font = form->KeyBox->font();
        const std::string line = hashcodes::CodeLine("printf");
        // The code part of the line for "printf", written out so the width does not come from the
        // functions under test.
        const int codeWidth = QFontMetrics(font).horizontalAdvance(" = $077905A6");
        const ui::CodeLineLayout row(line, font, codeWidth / 2);
        QVERIFY(row.elided());
        QVERIFY(row.shownText().shown().isEmpty());
        // The code keeps its right end at the row's right edge and loses its start: a code 80
        // pixels wide in a row of 40 begins at -40. One pixel is allowed for rounding.
        QVERIFY(std::abs(row.codeLeft() - (codeWidth / 2 - codeWidth)) <= 1);
    }

    void whatARowDrawsStaysInItsRow_data()
    {
        // Texts whose glyphs, in the fonts the machine falls back on, reach
        // above or below the list's font's line: vowel signs over the
        // headline, emoji, accents on capitals, and marks, whose isolates
        // come from the font with the tallest lines.
        QTest::addColumn<std::string>("text");
        QTest::newRow("Devanagari") << Repeated(devanagari + " \xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82 ", 60);
        QTest::newRow("emoji") << Repeated(technologist + flag + " ", 60);
        QTest::newRow("accents on capitals") << Repeated("\xC3\x85\xC3\x89\xCC\x88\xC7\xBA \xC8\xA8 ", 60);
        QTest::newRow("marks and Hebrew") << Repeated("\t" + hebrew + "\x01", 60);
        QTest::newRow("Arabic") << Repeated(arabic + " ", 60);
    }

    void whatARowDrawsStaysInItsRow()
    {
        // The text between two rows of plain lines (it sorts between them,
        // after its "m"): those rows show as they do beside a plain line.
        QFETCH(std::string, text);
        const auto neighbours = [&](const std::string& between) {
            form->KeyBox->Items().ClearCodeLines();
            for (const std::string& line : {"!"s, "m" + between, "~"s}) {
                form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine(line));
            }
            QCoreApplication::processEvents();
            // The whole list painted at once, as on the screen, where each
            // row could draw on its neighbours.
            const QImage list = form->KeyBox->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int height = form->KeyBox->fontMetrics().height();
            return std::pair(list.copy(0, 0, list.width(), height), list.copy(0, 2 * height, list.width(), height));
        };
        const auto alone = neighbours("");
        const auto beside = neighbours(text);
        QVERIFY2(beside.first == alone.first, "the row above is drawn on");
        QVERIFY2(beside.second == alone.second, "the row below is drawn on");
        // And the row shows its text at all.
        QVERIFY(Row(1).Inked().width() > form->KeyBox->viewport()->width() / 2);
    }

    void marksStandWhereTheInvisibleCharactersAre_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("withoutThem");
        // Compared with a space and not with nothing, as an unmarked tab would look like a gap.
        QTest::newRow("a tab") << "a\tb"s
                               << "a b"s;
        QTest::newRow("a zero width space inside a word") << ("pri" + zwsp + "ntf") << "printf"s;
        QTest::newRow("a byte order mark") << (bom + "bom") << "bom"s;
        QTest::newRow("a right-to-left override") << (rlo + "abc") << "abc"s;
        QTest::newRow("a soft hyphen") << ("ab" + shy + "cd") << "abcd"s;
        QTest::newRow("NUL") << "a\0b"s
                             << "ab"s;
        QTest::newRow("DEL and a C1 control") << ("a\x7F" + nel + "b") << "ab"s;
        // Differs from its partner by one tab only, so two marks side by side must not run into
        // one.
        QTest::newRow("two tabs") << "a\t\tb"s
                                  << "a\tb"s;
        // Hebrew letters take two bytes, so cutting after four puts the tab between the second and
        // third letter.
        QTest::newRow("in right-to-left text") << hebrew.substr(0, 4) + "\t" + hebrew.substr(4) << hebrew;
        QTest::newRow("a line separator") << ("a" + lineSeparator + "b") << "ab"s;
    }

    void marksStandWhereTheInvisibleCharactersAre()
    {
        QFETCH(std::string, text);
        QFETCH(std::string, withoutThem);
        // The layout shows the marks of the table where the characters are.
        const ui::CodeLineLayout laidOut(hashcodes::CodeLine(text), form->KeyBox->font(), 600);
        QCOMPARE(laidOut.shownText().shown(), WithMarks(Text(text)));
        // Makes sure the row tests something: if the text came back without marks, the comparison
        // above would hold with nothing marked.
        QVERIFY(laidOut.shownText().shown() != Text(text));
        // And what is painted differs from the same text without them.
        ShowAlone(text, 237);
        // Copied now, because the next call replaces the line and the temporary RowPixels is gone
        // after this statement.
        const QImage marked = Row(0).Image();
        ShowAlone(withoutThem, 237);
        const RowPixels plain = Row(0);
        QVERIFY(marked != plain.Image());
    }

    void aDirectionalMarkDoesNotSetTheRowsDirection_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("rest");
        QTest::addColumn<bool>("rightToLeft");
        const std::string lrm = "\xE2\x80\x8E";
        const std::string rlm = "\xE2\x80\x8F";
        const std::string alm = "\xD8\x9C";
        const std::string latin = "abc";
        const std::string digits = "123";
        // The mark shows as a mark; the first letter after it decides.
        QTest::newRow("RLM, then Latin") << rlm + latin << latin << false;
        QTest::newRow("ALM, then Latin") << alm + latin << latin << false;
        QTest::newRow("RLM, then digits") << rlm + digits << digits << false;
        QTest::newRow("LRM, then Hebrew") << lrm + hebrew << hebrew << true;
        QTest::newRow("Latin, then RLM") << latin + rlm << latin << false;
    }

    void aDirectionalMarkDoesNotSetTheRowsDirection()
    {
        // Read from the row's pixels: a row laid out left to right shows the
        // mark of a text's first character on the left of the rest, one laid
        // out right to left on its right.
        QFETCH(std::string, text);
        QFETCH(std::string, rest);
        QFETCH(bool, rightToLeft);
        ShowAlone(text, 237);
        const RowPixels row = Row(0);
        const QColor base = form->KeyBox->palette().color(QPalette::Base);
        const auto frames = MarkFrames(row.Image(), Ink(), base);
        QString seen;
        for (const auto& [first, last] : frames) {
            seen += QString(" %1-%2").arg(first).arg(last);
        }
        QVERIFY2(frames.size() == 1, qPrintable(QString("%1 marks' frames:%2").arg(frames.size()).arg(seen)));
        // The text runs from the row's start to the code, which follows it:
        // a mark read first in a row laid out left to right stands at the
        // start, one read last next to the code, and the other way round
        // right to left.
        const QList<QPoint> code = row.Find(Text(std::string(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code)),
                                            form->KeyBox->font(), Ink());
        QVERIFY2(code.size() == 1, qPrintable(QString("the code is found %1 times").arg(code.size())));
        const int textLeft = row.Inked().left();
        const bool markFirst = text.rfind(rest, 0) != 0;
        const bool markLeft = frames.front().first - textLeft < code.front().x() - frames.front().second;
        QCOMPARE(markLeft, markFirst != rightToLeft);
    }

    void aLongCharacterIsCutBetweenItsCodePoints_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("shown");
        const std::string acute = "\xCC\x81";            // U+0301, combining
        const std::string tremolo = "\xF0\x9D\x85\xA7";  // U+1D167, combining, outside the BMP
        const std::string heart = "\xE2\x9D\xA4";        // U+2764
        const std::string zwj = "\xE2\x80\x8D";
        const std::string fire = "\xF0\x9F\x94\xA5";  // U+1F525
        const auto repeated = [](const std::string& piece, int times) {
            std::string text;
            for (int i = 0; i < times; ++i) {
                text += piece;
            }
            return text;
        };
        // A character shows its first 32 UTF-16 code units at most, fewer
        // where the 32nd is the first of a surrogate pair.
        QTest::newRow("a letter under marks, a pair at the cut")
            << "a" + repeated(acute, 14) + repeated(tremolo, 10) + "z"
            << "a" + repeated(acute, 14) + repeated(tremolo, 8) + "z";
        QTest::newRow("a letter under marks, a pair before the cut")
            << "a" + repeated(acute, 15) + repeated(tremolo, 10) + "z"
            << "a" + repeated(acute, 15) + repeated(tremolo, 8) + "z";
        QTest::newRow("an emoji sequence, an emoji at the cut")
            << heart + zwj + heart + zwj + repeated(fire + zwj, 11) + fire + "z"
            << heart + zwj + heart + zwj + repeated(fire + zwj, 9) + "z";
    }

    void aLongCharacterIsCutBetweenItsCodePoints()
    {
        QFETCH(std::string, text);
        QFETCH(std::string, shown);
        const ui::CodeLineLayout laidOut(hashcodes::CodeLine(text), form->KeyBox->font(), 600);
        QCOMPARE(laidOut.shownText().shown(), Text(shown));
        // And the row shows what the row of the cut character shows.
        const auto textPixels = [this](const std::string& line) {
            ShowAlone(line, 640);
            const RowPixels row = Row(0);
            const QString code = Text(hashcodes::SplitCodeLine(hashcodes::CodeLine(line)).code);
            const QList<QPoint> found = row.Find(code, form->KeyBox->font(), Ink());
            return found.size() == 1 ? row.Image().copy(0, 0, found.front().x(), row.Image().height()) : QImage();
        };
        const QImage cut = textPixels(text);
        QVERIFY(!cut.isNull());
        QCOMPARE(cut, textPixels(shown));
    }

    void inAShortenedRowEachMarksFrameHoldsItsLetters()
    {
        // Marks at both ends of a text that is otherwise spaces: the only ink
        // before the code is the marks' letters, in their frames, and the
        // ellipsis between them.
        const std::string text = "\t" + std::string(2000, ' ') + "\x1B";
        ShowAlone(text, 237);
        const RowPixels row = Row(0);
        const QString code = Text(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code);
        const QList<QPoint> found = row.Find(code, form->KeyBox->font(), Ink());
        QCOMPARE(found.size(), 1);
        const QColor base = form->KeyBox->palette().color(QPalette::Base);
        const QColor ink = Ink();
        // A frame's inside is the ink at 15% over the base.
        const auto near = [](QRgb pixel, double red, double green, double blue) {
            return std::abs(qRed(pixel) - red) <= 3 && std::abs(qGreen(pixel) - green) <= 3 &&
                   std::abs(qBlue(pixel) - blue) <= 3;
        };
        const auto fill = [&](QRgb pixel) {
            return near(pixel, 0.15 * ink.red() + 0.85 * base.red(), 0.15 * ink.green() + 0.85 * base.green(),
                        0.15 * ink.blue() + 0.85 * base.blue());
        };
        // A pixel is ink when it is less than half as far from the ink colour as from the base.
        // For black on white that is a grey up to 84, so the pale fill of a frame does not count,
        // nor do the faint edges of letters.
        const auto inked = [&](QRgb pixel) {
            return std::abs(qGray(pixel) - qGray(ink.rgb())) < std::abs(qGray(pixel) - qGray(base.rgb())) / 2;
        };
        // Columns by what they hold, up to the code.
        std::vector<std::pair<int, int>> frames;  // [first, last] columns
        std::vector<int> inkOutside;
        for (int x = 0; x < found.front().x(); ++x) {
            bool framed = false;
            bool hasInk = false;
            for (int y = 0; y < row.Image().height(); ++y) {
                // One pixel of fill is enough to make the column part of a frame. That is asked
                // before ink is, so letters inside a frame never count as ink outside.
                framed = framed || fill(row.Image().pixel(x, y));
                hasInk = hasInk || inked(row.Image().pixel(x, y));
            }
            if (framed) {
                // Columns that follow each other without a gap belong to one frame. Columns 3 to
                // 20 framed, 21 not and 40 framed again give [3, 20] and a new [40, 40].
                if (frames.empty() || frames.back().second != x - 1) {
                    frames.emplace_back(x, x);
                } else {
                    frames.back().second = x;
                }
            } else if (hasInk) {
                inkOutside.push_back(x);
            }
        }
        QCOMPARE(frames.size(), std::size_t(2));
        const ui::CodeLineLayout laidOut(hashcodes::CodeLine(text), form->KeyBox->font(),
                                         form->KeyBox->viewport()->width() - 8);
        // The layout must know of as many marks as frames were found, so a frame is neither left
        // out nor drawn for nothing.
        QCOMPARE(laidOut.shownText().marks().size(), std::size_t(2));
        // Ink outside the frames: the ellipsis, one run between them.
        QVERIFY(!inkOutside.empty());
        // An ellipsis is narrower than the font is high. A letter that had slipped out of its
        // frame would stretch this span or fail the check of its place below.
        QVERIFY2(
            inkOutside.back() - inkOutside.front() < QFontMetrics(form->KeyBox->font()).height(),
            qPrintable(QString("ink outside the frames from %1 to %2").arg(inkOutside.front()).arg(inkOutside.back())));
        QVERIFY(inkOutside.front() > frames[0].second && inkOutside.back() < frames[1].first);
        // And each frame holds ink: its letters.
        for (const auto& [first, last] : frames) {
            // The other half of the rule: letters drawn beside their frame would leave it empty.
            bool holdsInk = false;
            for (int x = first; x <= last; ++x) {
                for (int y = 0; y < row.Image().height(); ++y) {
                    holdsInk = holdsInk || inked(row.Image().pixel(x, y));
                }
            }
            QVERIFY2(holdsInk, qPrintable(QString("the frame at %1-%2 is empty").arg(first).arg(last)));
        }
    }

    void copyKeepsTheRealText()
    {
        if (!HasKeyboard()) {
            QSKIP("no clipboard without a seat");
        }
        Activate();
        const std::string text = "a\t" + zwsp + bom + rlo + "b\0c"s;
        ShowAlone(text, 237);
        form->KeyBox->setCurrentIndex(form->KeyBox->model()->index(0, 0));
        form->KeyBox->copySelection();
        // The clipboard must hold the characters themselves, NUL included, and none of the marks,
        // which belong to the drawing alone.
        QCOMPARE(ui::toBytes(QGuiApplication::clipboard()->text()), hashcodes::CodeLine(text));
        QCOMPARE(ShownLines(*form), QStringList{Text(hashcodes::CodeLine(text))});
    }

    void aStyleSheetsItemRulesPaintTheRows()
    {
        form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine("abc"));
        form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine("def"));
        form->KeyBox->setCurrentIndex(form->KeyBox->model()->index(0, 0));
        QCoreApplication::processEvents();
        // Taken before the style sheet is set, to measure the padding against.
        const int plainStart = Row(0).Inked().left();
        const QColor background(200, 0, 0);
        const QColor ink(0, 250, 0);
        form->KeyBox->setStyleSheet(
            "QAbstractItemView::item:selected { background: rgb(200, 0, 0); color: rgb(0, 250, 0); "
            "padding-left: 30px; }");
        QCoreApplication::processEvents();
        const RowPixels selected = Row(0);
        int backgrounds = 0;
        int inks = 0;
        for (int y = 0; y < selected.Image().height(); ++y) {
            for (int x = 0; x < selected.Image().width(); ++x) {
                // Only pixels in exactly the rule's colours count here; the blended edges of
                // letters match neither.
                backgrounds += selected.Image().pixel(x, y) == background.rgb() ? 1 : 0;
                inks += selected.Image().pixel(x, y) == ink.rgb() ? 1 : 0;
            }
        }
        // More than half the row must be background, which leaves room for the text and its edges.
        QVERIFY2(2 * backgrounds > selected.Image().width() * selected.Image().height(),
                 "the selected row is not in the rule's background");
        QVERIFY2(inks > 0, "no text in the rule's colour");
        // The text in the rule's colour starts after the padding.
        int firstInk = selected.Image().width();
        for (int y = 0; y < selected.Image().height(); ++y) {
            for (int x = 0; x < selected.Image().width(); ++x) {
                // Finds blended edges too: halfway between the rule's two colours is (100, 125,
                // 0), already more green than red. The plain background is pure red and a grey or
                // white pixel has both equal, so neither counts.
                if (qGreen(selected.Image().pixel(x, y)) > qRed(selected.Image().pixel(x, y))) {
                    firstInk = std::min(firstInk, x);
                }
            }
        }
        // Asks for 25 of the 30 pixels of padding, so the first letter's edge may lie a few pixels
        // off.
        QVERIFY2(firstInk >= plainStart + 25,
                 qPrintable(QString("text from %1, %2 without padding").arg(firstInk).arg(plainStart)));
        // The row not selected keeps the list's colours.
        QCOMPARE(Row(1).Image().pixel(1, 1), form->KeyBox->palette().color(QPalette::Base).rgb());
    }

    void theStylePaintsAnItemAsItPaintsAStockLists_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("focus");
        // Two styles, each with and without focus and with and without a style sheet: eight rows.
        for (const QString& style : {QString("Fusion"), QString("Windows")}) {
            for (const bool focus : {false, true}) {
                const char* where = focus ? "with the focus" : "without the focus";
                QTest::addRow("%s, %s", qPrintable(style), where) << style << QString() << focus;
                QTest::addRow("%s, a rounded frame, %s", qPrintable(style), where)
                    << style
                    << "QAbstractItemView::item:selected { background: rgb(200, 0, 0); border: 2px solid blue; "
                       "border-radius: 6px; }"
                    << focus;
            }
        }
    }

    void theStylePaintsAnItemAsItPaintsAStockLists()
    {
        QFETCH(QString, style);
        QFETCH(QString, sheet);
        QFETCH(bool, focus);
        if (focus && !HasKeyboard()) {
            QSKIP("no focus without a seat");
        }
        if (focus) {
            Activate();
        }
        // The same line, the same font, size, selection and focus in a stock
        // list: where neither draws text, the pixels are the same.
        QStyle* theStyle = QStyleFactory::create(style);
        // The factory gives null for a style it does not have.
        QVERIFY(theStyle != nullptr);
        // setStyle does not take ownership, so the form is made the owner. The style then lives as
        // long as both lists that use it and goes with the form in cleanup.
        theStyle->setParent(form.get());
        form->KeyBox->setStyle(theStyle);
        form->KeyBox->setStyleSheet(sheet);
        form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine("abc"));
        form->resize(400, form->height());
        // A child of the form but on the stack: it is destroyed when the function ends, before
        // cleanup deletes the form, so it is not deleted twice.
        QListWidget stock(form.get());
        stock.setStyle(theStyle);
        stock.setStyleSheet(sheet);
        stock.setFont(form->KeyBox->font());
        stock.setGeometry(form->KeyBox->geometry());
        stock.addItems(ShownLines(*form));
        stock.show();
        const QRect rowArea = form->KeyBox->visualRect(form->KeyBox->model()->index(0, 0));
        // If the rows differed in place or size, the pixel comparison below would say nothing
        // about the style.
        QCOMPARE(stock.visualRect(stock.model()->index(0, 0)), rowArea);
        // One at a time, as only one has the focus.
        const auto painted = [&](QAbstractItemView& view) {
            view.setCurrentIndex(view.model()->index(0, 0));
            if (focus) {
                // Given as if by the Tab key, because a style may draw its focus frame only for
                // focus that came from the keyboard.
                view.setFocus(Qt::TabFocusReason);
            }
            QCoreApplication::processEvents();
            return view.viewport()->grab(rowArea).toImage();
        };
        const QImage ours = painted(*form->KeyBox);
        // Asked before the stock list is painted, since that takes the focus away.
        QCOMPARE(form->KeyBox->hasFocus(), focus);
        const QImage theirs = painted(stock);
        QCOMPARE(stock.hasFocus(), focus);
        // Past the text: the row's last third.
        const QRect pastText(2 * rowArea.width() / 3, 0, rowArea.width() / 3, rowArea.height());
        QCOMPARE(ours.copy(pastText), theirs.copy(pastText));
        // And the first column, before any text.
        QCOMPARE(ours.copy(0, 0, 1, rowArea.height()), theirs.copy(0, 0, 1, rowArea.height()));
    }

    // The tooltip of row 0 as the pointer rests on it: its text and the
    // label that shows it; an empty text when there is none.
    std::pair<QString, QWidget*> ToolTipOfRow(int row)
    {
        QToolTip::hideText();
        // Hiding may take a moment. Without this wait, of two seconds at most, an earlier tooltip
        // could be taken for the new one.
        for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait) {
            QTest::qWait(20);
        }
        const int height = form->KeyBox->fontMetrics().height();
        const QPoint place(20, row * height + height / 2);
        // Sent straight to the viewport, so neither a real pointer nor the usual delay is needed.
        // The place is the row's middle: with a height of 15, row 1 is asked at y 22.
        QHelpEvent help(QEvent::ToolTip, place, form->KeyBox->viewport()->mapToGlobal(place));
        QCoreApplication::sendEvent(form->KeyBox->viewport(), &help);
        QCoreApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The label's class is private to Qt, so it can be told only by its class name.
            if (window->inherits("QTipLabel") && window->isVisible()) {
                return {QToolTip::text(), window};
            }
        }
        return {QString(), nullptr};
    }

    void aRowTooNarrowHasItsLineAsItsTooltip_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<bool>("whole");
        // Whether its lines show ink from end to end, full as they are.
        QTest::addColumn<bool>("inked");
        QTest::newRow("a short line") << "abc 123 " + hebrew + " end, and a little more" << true << true << true;
        QTest::newRow("a line with marks") << "one\ttwo\tthree\tfour\tfive\tsix"s << true << true << true;
        QTest::newRow("600 marks") << TwoMarksInTurn(600) << false << true << true;
        QTest::newRow("2,000 bytes of names") << Repeated("_ZN3foo3barEv", 2000) << false << true << true;
        QTest::newRow("words and spaces") << Repeated("word   ", 8000) << false << false << true;
        QTest::newRow("a row of marks") << TwoMarksInTurn(100'000) << false << false << true;
    }

    void aRowTooNarrowHasItsLineAsItsTooltip()
    {
        QFETCH(std::string, text);
        QFETCH(bool, oneLine);
        QFETCH(bool, whole);
        QFETCH(bool, inked);
        // Narrow enough that none of the texts fits its row, which is what calls for a tooltip.
        ShowAlone(text, 150);
        const auto [tip, label] = ToolTipOfRow(0);
        QVERIFY2(label != nullptr, "no tooltip");
        const QString code = Text(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code);
        QVERIFY2(tip.endsWith(code.toHtmlEscaped() + "</p>"), qPrintable(tip.right(80)));
        // Never larger than the screen, one line where it fits there, and
        // broken only where a line is full.
        const QRect screen = label->screen()->availableGeometry();
        QVERIFY2(label->width() <= screen.width() && label->height() <= screen.height(),
                 qPrintable(QString("%1 x %2 on %3 x %4")
                                .arg(label->width())
                                .arg(label->height())
                                .arg(screen.width())
                                .arg(screen.height())));
        const int lineHeight = QFontMetrics(label->font()).lineSpacing();
        // The label has margins of its own, so one line is told by being under two line heights:
        // below 30 for a spacing of 15.
        QCOMPARE(label->height() < 2 * lineHeight, oneLine);
        QCOMPARE(tip.contains("<br>"), !oneLine);
        if (!oneLine && inked) {
            // Lines broken only when full make the label wide. Rows of spaces are left out, as
            // their lines need not show ink up to the end.
            QVERIFY2(label->width() > screen.width() / 2, qPrintable(QString::number(label->width())));
        }
        // The text's start shows, and where the whole fits, all of it in
        // order between the breaks.
        QString plain = QTextDocumentFragment::fromHtml(tip).toPlainText();
        // The line breaks, and the thin spaces that set marks side by side apart.
        plain.remove(QChar(u'\n'));
        plain.remove(QChar(u'\u2009'));
        const QString shown = WithMarks(Text(text));
        QVERIFY2(plain.contains(shown.left(20)), qPrintable(plain.left(100)));
        // The closing isolate stands right after the text, so finding the two together means that
        // the text goes on to its real end.
        QCOMPARE(plain.contains(shown + QChar(popDirectionalIsolate)), whole);
        QCOMPARE(plain.contains(QChar(u'\u2026')), !whole);
    }

    void aTooltipTallerThanTheScreenShowsTheLinesEnds_data()
    {
        // Texts from S to E, on screens too small for them; the lines of
        // some are taller than the tooltip's font's, in the fonts the
        // machine falls back on.
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("2,000 marks, all held") << "S" + TwoMarksInTurn(2000) + "E" << QSize(400, 300);
        QTest::newRow("100,000 marks, the ends held") << "S" + TwoMarksInTurn(100'000) + "E" << QSize(640, 1024);
        QTest::newRow("Devanagari and marks") << "S" + Repeated(devanagari + "\t", 30'000) + "E" << QSize(640, 200);
        QTest::newRow("emoji") << "S" + Repeated(technologist, 4'000) + "E" << QSize(300, 200);
        QTest::newRow("Hebrew and digits") << "S" + Repeated(hebrew + " 12 ", 8'000) + "E" << QSize(300, 400);
    }

    void aTooltipTallerThanTheScreenShowsTheLinesEnds()
    {
        QFETCH(std::string, text);
        QFETCH(QSize, screen);
        const QString tip =
            ui::codeLineToolTip(hashcodes::CodeLine(text), QToolTip::palette(), QToolTip::font(), screen, Device());
        const auto shown = LaidOut(tip, Device());
        const QSizeF size = shown->size();
        QVERIFY2(size.width() <= screen.width() && size.height() <= screen.height(),
                 qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
        // And the room is used: more than half the screen's height.
        QVERIFY2(size.height() > screen.height() / 2.0, qPrintable(QString::number(size.height())));
        const QString plain = shown->toPlainText();
        QVERIFY(plain.contains("S"));
        QVERIFY(plain.contains(QString("E") + QChar(popDirectionalIsolate)));
        QVERIFY(plain.contains(QChar(u'\u2026')));
        QVERIFY(plain.endsWith(Text(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code)));
    }

    void aTooltipIsNoWiderThanTheScreen_data()
    {
        QTest::addColumn<std::string>("text");
        const std::pair<const char*, std::string> texts[] = {
            {"names", Repeated("_ZN3foo3barEv", 2000)},
            {"marks", TwoMarksInTurn(600)},
            {"marks between letters", Repeated("ab\tc", 2000)},
            {"Devanagari", Repeated(devanagari + " ", 2000)},
            {"emoji", Repeated(technologist, 2000)},
            {"Hebrew and digits", Repeated(hebrew + " 12 ", 2000)},
            {"one long word", std::string(3000, 'W')},
        };
        for (const auto& [name, text] : texts) {
            QTest::newRow(name) << text;
        }
    }

    void aTooltipIsNoWiderThanTheScreen()
    {
        QFETCH(std::string, text);
        const std::string line = hashcodes::CodeLine(text);
        // What the tooltip's label adds to the width of its text laid out,
        // read off the label that shows it on this screen.
        ShowAlone(text, 150);
        const auto [tip, label] = ToolTipOfRow(0);
        QVERIFY2(label != nullptr, "no tooltip");
        const int frame = label->width() - static_cast<int>(std::ceil(LaidOut(tip, *label)->size().width()));
        QVERIFY2(frame >= 0 && frame < 16, qPrintable(QString("the label adds %1 pixels").arg(frame)));
        // On screens of many widths, so that the lines end at every place a
        // character may take.
        for (int width = 240; width <= 1280; width += 31) {
            const QSize screen(width, 1024);
            const auto shown =
                LaidOut(ui::codeLineToolTip(line, QToolTip::palette(), QToolTip::font(), screen, Device()), Device());
            const int shownWidth = static_cast<int>(std::ceil(shown->size().width())) + frame;
            // And its lines are broken where they are full, not before.
            QVERIFY2(shownWidth <= width && shownWidth > width / 2,
                     qPrintable(QString("%1 wide on a screen %2 wide").arg(shownWidth).arg(width)));
        }
    }

    void aTooltipsCodeTakesALineOfItsOwnOnlyWhenTheLastIsFull()
    {
        // Texts of one letter, each a letter longer than the last, over
        // three lines: the same number of letters on each full line, and
        // the code after the last letter where it fits there.
        const QSize screen(400, 1024);
        qsizetype lettersOnAFullLine = 0;
        bool sharedALine = false;
        bool tookALine = false;
        for (std::size_t length = 20; length <= 160; ++length) {
            const std::string line = hashcodes::CodeLine(std::string(length, 'x'));
            const auto shown =
                LaidOut(ui::codeLineToolTip(line, QToolTip::palette(), QToolTip::font(), screen, Device()), Device());
            const QTextBlock block = shown->firstBlock();
            const QTextLayout& laidOut = *block.layout();
            const auto textOf = [&](int index) {
                const QTextLine inLayout = laidOut.lineAt(index);
                return block.text().mid(inLayout.textStart(), inLayout.textLength());
            };
            const int lines = laidOut.lineCount();
            const QString context = QString("%1 letters, line by line: \"%2\"")
                                        .arg(length)
                                        .arg(block.text().replace(QChar::LineSeparator, QStringLiteral("\" \"")));
            QVERIFY2(lines >= 1 && textOf(lines - 1).endsWith(Text(hashcodes::SplitCodeLine(line).code)),
                     qPrintable(context));
            const bool ownLine = !textOf(lines - 1).contains(u'x');
            const int lastText = ownLine ? lines - 2 : lines - 1;
            for (int full = 0; full < lastText; ++full) {
                const qsizetype letters = textOf(full).count(u'x');
                if (lettersOnAFullLine == 0) {
                    lettersOnAFullLine = letters;
                }
                QVERIFY2(letters == lettersOnAFullLine, qPrintable(QString("%1 on line %2, %3 on other full lines: %4")
                                                                       .arg(letters)
                                                                       .arg(full + 1)
                                                                       .arg(lettersOnAFullLine)
                                                                       .arg(context)));
            }
            if (lettersOnAFullLine == 0) {
                continue;
            }
            // The letters and the code as they would be on one line, beside
            // a full line of letters (which leaves less room than a letter).
            const qreal letter = QFontMetricsF(QToolTip::font(), &Device()).horizontalAdvance(u'x');
            const qreal fullLine = static_cast<qreal>(lettersOnAFullLine) * letter;
            const qreal together =
                ownLine ? laidOut.lineAt(lastText).naturalTextWidth() + laidOut.lineAt(lines - 1).naturalTextWidth()
                        : laidOut.lineAt(lastText).naturalTextWidth();
            if (ownLine) {
                QVERIFY2(together > fullLine, qPrintable("the code would fit after the letters: " + context));
            } else {
                QVERIFY2(together < fullLine + letter, qPrintable("the code makes the line too long: " + context));
            }
            sharedALine = sharedALine || !ownLine;
            tookALine = tookALine || ownLine;
        }
        QVERIFY(sharedALine && tookALine);
    }

    void aTooltipReadsInItsTextsDirectionWithTheCodeAfterIt_data()
    {
        // The text is the first piece, a space and the second; it reads in
        // the direction of its first strong letter, each piece in its own.
        QTest::addColumn<std::string>("first");
        QTest::addColumn<std::string>("second");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("Latin") << "abc"s
                               << "def"s << false;
        QTest::newRow("Latin, then Hebrew") << "abc"s << hebrew << false;
        QTest::newRow("Hebrew, then Latin") << hebrew << "abc"s << true;
        QTest::newRow("Arabic, then digits") << arabic << "12"s << true;
        QTest::newRow("digits, then Arabic") << "12"s << arabic << true;
        QTest::newRow("Hebrew, then a mark") << hebrew << "\t"s << true;
        QTest::newRow("a mark, then Hebrew") << "\t"s << hebrew << true;
    }

    void aTooltipReadsInItsTextsDirectionWithTheCodeAfterIt()
    {
        QFETCH(std::string, first);
        QFETCH(std::string, second);
        QFETCH(bool, rightToLeft);
        const std::string text = first + " " + second;
        const std::string line = hashcodes::CodeLine(text);
        const auto shown =
            LaidOut(ui::codeLineToolTip(line, QToolTip::palette(), QToolTip::font(), form->screen()->size(), Device()),
                    Device());
        // A piece as it reads: its mark's letters, or itself.
        const auto letters = [](const std::string& piece) {
            QString marked = WithMarks(Text(piece));
            marked.remove(QChar(u'\u2066')).remove(QChar(popDirectionalIsolate));
            return marked;
        };
        const QString code = Text(hashcodes::SplitCodeLine(line).code);
        const auto describe = [&](const QString& piece, const Extent& extent) {
            return QString("\"%1\" from %2 to %3").arg(piece).arg(extent.left).arg(extent.right);
        };
        std::vector<Extent> pieces;
        for (const QString& piece : {letters(first), letters(second), code}) {
            const int place = PlaceOf(*shown, piece);
            QVERIFY2(place >= 0, qPrintable(QString("\"%1\" is not shown").arg(piece)));
            const auto length = static_cast<int>(piece.size());
            const Extent extent = ExtentOf(*shown, place, length);
            pieces.push_back(extent);
            // Each piece in its own direction, character after character.
            const Extent start = ExtentOf(*shown, place, 1);
            const Extent end = ExtentOf(*shown, place + length - 1, 1);
            const bool readsRightToLeft = start.left > end.left;
            QVERIFY2(readsRightToLeft == piece.isRightToLeft(),
                     qPrintable(QString("%1 reads %2: its start %3, its end %4")
                                    .arg(describe(piece, extent), readsRightToLeft ? "right to left" : "left to right",
                                         describe(piece.first(1), start), describe(piece.last(1), end))));
        }
        // The text's pieces in its direction; the code after both.
        const Extent& before = rightToLeft ? pieces[1] : pieces[0];
        const Extent& after = rightToLeft ? pieces[0] : pieces[1];
        QVERIFY2(
            before.right <= after.left,
            qPrintable(QString("the text is not laid out %1").arg(rightToLeft ? "right to left" : "left to right")));
        QVERIFY2(std::max(before.right, after.right) <= pieces[2].left,
                 qPrintable("the code, " + describe(code, pieces[2]) + ", is not after the text"));
    }

    // The tooltip of a row holding text alone: its text, and the pixels
    // inside the frame the style draws around it.
    std::pair<QString, QImage> ToolTipPixels(const std::string& text)
    {
        ShowAlone(text, 150);
        const auto [tip, label] = ToolTipOfRow(0);
        if (label == nullptr) {
            return {};
        }
        const int frame = label->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, label);
        const QRect inside = label->rect().adjusted(frame, frame, -frame, -frame);
        return {tip, label->grab(inside).toImage().convertToFormat(QImage::Format_RGB32)};
    }

    void aTooltipsMarksReadAgainstItsColours_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light") << QColor(255, 255, 220) << QColor(0, 0, 0);
        QTest::newRow("dark") << QColor(40, 40, 40) << QColor(230, 230, 230);
        QTest::newRow("dark blue, yellow ink") << QColor(0, 0, 96) << QColor(255, 255, 0);
    }

    void aTooltipsMarksReadAgainstItsColours()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, ink);
        const QPalette usual = QToolTip::palette();
        const auto restore = qScopeGuard([usual] { QToolTip::setPalette(usual); });
        QPalette colours = usual;
        colours.setColor(QPalette::ToolTipBase, base);
        colours.setColor(QPalette::ToolTipText, ink);
        QToolTip::setPalette(colours);
        // Marks alone: most of the tooltip is their background.
        const auto [tip, shown] = ToolTipPixels(TwoMarksInTurn(300));
        QVERIFY2(!shown.isNull(), "no tooltip");
        const ShownMarks marks = MarksIn(shown, base.rgb(), FirstLineHeight(tip, Device()));
        QVERIFY2(4 * marks.pixels > qsizetype(shown.width()) * shown.height(),
                 qPrintable(QString("the marks' background, %1, covers %2 of %3 x %4 pixels")
                                .arg(QColor(marks.background).name())
                                .arg(marks.pixels)
                                .arg(shown.width())
                                .arg(shown.height())));
        // Set off from the tooltip's background, and each mark's letters
        // readable on it.
        const double setOff = Contrast(marks.background, base.rgb());
        QVERIFY2(setOff >= 1.3, qPrintable(QString("the marks' background %1 on the tooltip's %2: contrast %3")
                                               .arg(QColor(marks.background).name(), base.name())
                                               .arg(setOff)));
        QVERIFY(!marks.onFirstLine.empty());
        for (const QRect& box : marks.onFirstLine) {
            double letters = 1;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    letters = std::max(letters, Contrast(shown.pixel(x, y), marks.background));
                }
            }
            QVERIFY2(letters >= 3, qPrintable(QString("the mark at %1, %2: its letters' contrast %3 on %4")
                                                  .arg(box.left())
                                                  .arg(box.top())
                                                  .arg(letters)
                                                  .arg(QColor(marks.background).name())));
        }
    }

    void marksSideBySideInATooltipShowApart()
    {
        // Marks alone, each beside the next: on the first line, as many
        // boxes of their background show as marks.
        const auto [tip, shown] = ToolTipPixels(TwoMarksInTurn(300));
        QVERIFY2(!shown.isNull(), "no tooltip");
        const ShownMarks marks =
            MarksIn(shown, QToolTip::palette().color(QPalette::ToolTipBase).rgb(), FirstLineHeight(tip, Device()));
        const QString firstLine = QTextDocumentFragment::fromHtml(tip).toPlainText().section(u'\n', 0, 0);
        const auto marksOnIt = firstLine.count(QStringLiteral("SOH")) + firstLine.count(QStringLiteral("STX"));
        QVERIFY2(marksOnIt > 1, qPrintable(firstLine));
        QCOMPARE(qsizetype(marks.onFirstLine.size()), marksOnIt);
    }

    void aRowThatFitsHasNoTooltip()
    {
        ShowAlone("abc", 237);
        QVERIFY(ToolTipOfRow(0).second == nullptr);
    }

    void aRunOfOneMarkOrOfSpacesShowsAsTheMarkAndItsCount_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("run");
        QTest::newRow("8,000 spaces") << "a" + std::string(8000, ' ') + "b" << QString("SP×8000");
        QTest::newRow("600 tabs") << "a" + std::string(600, '\t') + "b" << QString("TAB×600");
        QTest::newRow("100,000 marks") << std::string(100'000, '\x01') << QString("SOH×100000");
        QTest::newRow("600 byte order marks")
            << "a" + Repeated("\xEF\xBB\xBF", std::size_t{3} * 600) + "b" << QString("BOM×600");
        QTest::newRow("a run across the cut between the ends")
            << std::string(10, 'x') + std::string(8000, '\t') + std::string(10, 'y') << QString("TAB×8000");
        QTest::newRow("16 MiB of spaces")
            << "a" + std::string(std::size_t{16} << 20, ' ') + "b" << QString("SP×16777216");
    }

    void aRunOfOneMarkOrOfSpacesShowsAsTheMarkAndItsCount()
    {
        // What the row holds, whole, on one line: the run once, as its mark
        // and its count, in the marks' colours; never an empty box.
        QFETCH(std::string, text);
        QFETCH(QString, run);
        const auto [tip, shown] = ToolTipPixels(text);
        QVERIFY2(!shown.isNull(), "no tooltip");
        const QString plain = QTextDocumentFragment::fromHtml(tip).toPlainText();
        QVERIFY2(plain.count(run.section(u'×', 0, 0)) == 1 && plain.contains(run), qPrintable(plain.left(100)));
        QVERIFY2(!plain.contains(QChar(u'\u2026')) && !tip.contains("<br>"), qPrintable(plain.left(100)));
        const QRgb base = QToolTip::palette().color(QPalette::ToolTipBase).rgb();
        const ShownMarks marks = MarksIn(shown, base, FirstLineHeight(tip, Device()));
        // A box of its colour, not a letter's edge that happens to be in it.
        std::vector<QRect> boxes = marks.onFirstLine;
        std::erase_if(boxes, [](const QRect& box) { return box.width() < 3; });
        QCOMPARE(boxes.size(), std::size_t(1));
        const QRect box = boxes.front();
        double letters = 1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                letters = std::max(letters, Contrast(shown.pixel(x, y), marks.background));
            }
        }
        QVERIFY2(letters >= 3, qPrintable(QString("the mark's letters' contrast %1").arg(letters)));
        const qreal width = shown.deviceIndependentSize().width();
        QVERIFY2(width < form->screen()->geometry().width() / 2.0, qPrintable(QString::number(width)));
    }

    void aTooltipFitsTheScreenAwayFromThePointer_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<bool>("atTheBottom");
        const std::pair<const char*, std::string> texts[] = {
            {"marks", TwoMarksInTurn(600)},
            {"marks taller than the screen", TwoMarksInTurn(100'000)},
            {"names", Repeated("_ZN3foo3barEv", 2000)},
            {"Hebrew and digits", Repeated(hebrew + " 12 ", 4000)},
            {"a tab between long names", Repeated("_ZN3foo3barEv", 1000) + "\t" + Repeated("_ZN3foo3barEv", 1000)},
        };
        for (const auto& [name, text] : texts) {
            QTest::addRow("%s, the window at the screen's top", name) << text << false;
            QTest::addRow("%s, the window at the screen's bottom", name) << text << true;
        }
    }

    void aTooltipFitsTheScreenAwayFromThePointer()
    {
        // At every scale (the suite runs once more at QT_SCALE_FACTOR=2): on
        // the screen, and over the row the pointer rests on no more than a
        // stock tooltip shown at the same place.
        QFETCH(std::string, text);
        QFETCH(bool, atTheBottom);
        if (QGuiApplication::platformName() == QLatin1String("wayland")) {
            QSKIP("on Wayland the compositor places the window and its tooltips, and tells no place on the screen");
        }
        ShowAlone(text, 150);
        const QRect screen = form->screen()->geometry();
        const QRect frame = form->frameGeometry();
        form->move(screen.left(), atTheBottom ? screen.bottom() + 1 - frame.height() : screen.top());
        QCoreApplication::processEvents();
        const auto [tip, label] = ToolTipOfRow(0);
        QVERIFY2(label != nullptr, "no tooltip");
        const QRect shown = label->geometry();
        const auto describe = [&](const QRect& area) {
            return QString("%1 x %2 at %3, %4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
        };
        QVERIFY2(screen.contains(shown), qPrintable(describe(shown) + " on a screen of " + describe(screen)));
        QWidget* viewport = form->KeyBox->viewport();
        const QRect rowArea = form->KeyBox->visualRect(form->KeyBox->model()->index(0, 0));
        const QRect row(viewport->mapToGlobal(rowArea.topLeft()), rowArea.size());
        const int height = form->KeyBox->fontMetrics().height();
        const QPoint pointer = viewport->mapToGlobal(QPoint(20, height / 2));
        QVERIFY2(pointer.y() < shown.top() || pointer.y() > shown.bottom(),
                 qPrintable(describe(shown) + " covers the pointer at " + QString::number(pointer.y())));
        // A stock tooltip as high, which the toolkit places as it places
        // this one, below the pointer or above it. The label goes once
        // hidden: its font is taken before.
        const int lineHeight = QFontMetrics(label->font()).lineSpacing();
        QToolTip::hideText();
        for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait) {
            QTest::qWait(20);
        }
        QStringList lines;
        for (int line = 0; line * lineHeight < shown.height(); ++line) {
            lines.append(QStringLiteral("x"));
        }
        QToolTip::showText(pointer, lines.join(u'\n'), viewport);
        QCoreApplication::processEvents();
        QRect stock;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QTipLabel") && window->isVisible()) {
                stock = window->geometry();
            }
        }
        QVERIFY2(stock.height() >= shown.height(), qPrintable(describe(stock)));
        QVERIFY2(shown.intersected(row).height() <= stock.intersected(row).height(),
                 qPrintable(describe(shown) + " covers the row at " + describe(row) + " more than the stock " +
                            describe(stock)));
    }

    void aRowKeptIsDrawnAsAFreshOne_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("the window narrower") << 0;
        QTest::newRow("the window wider") << 1;
        QTest::newRow("a line added above the others") << 2;
        QTest::newRow("other lines of the same lengths") << 3;
        QTest::newRow("a larger font") << 4;
    }

    void aRowKeptIsDrawnAsAFreshOne()
    {
        // The rows shown, then changed: they are drawn as the same rows in a
        // window that has never drawn any. More lines than the list shows, so
        // that the scroll bar is there before and after a line is added.
        QFETCH(int, change);
        std::vector<std::string> lines;
        for (const char last : {'a', 'b'}) {
            for (const std::string& text :
                 {Repeated("_ZN9Namespace5Class6methodEv", 3000), technologist + flag + "x",
                  Repeated(hebrew + " 12 ", 200), "tab\there"s, std::string(300, '\x01'), "printf"s}) {
                lines.push_back(hashcodes::CodeLine("m" + text + last));
            }
        }
        const auto show = [](TForm1& window, const std::vector<std::string>& shown, int width) {
            window.KeyBox->Items().ClearCodeLines();
            for (const std::string& line : shown) {
                window.KeyBox->Items().AddCodeLine(line);
            }
            window.resize(width, window.height());
            // The scroll bar the lines call for shows a pass of the loop later.
            for (int pass = 0; pass < 3; ++pass) {
                QCoreApplication::processEvents();
            }
            return window.KeyBox->viewport()->grab().toImage();
        };
        int width = 400;
        static_cast<void>(show(*form, lines, width));
        switch (change) {
        case 0:
            width = 300;
            break;
        case 1:
            width = 640;
            break;
        case 2:
            lines.insert(lines.begin(), hashcodes::CodeLine("!"));
            break;
        case 3:
            for (std::string& line : lines) {
                line = hashcodes::CodeLine(std::string(hashcodes::SplitCodeLine(line).text) + "z");
            }
            break;
        default: {
            QFont larger = form->KeyBox->font();
            larger.setPixelSize(larger.pixelSize() + 4);
            form->KeyBox->setFont(larger);
            break;
        }
        }
        const QImage kept = show(*form, lines, width);
        TForm1 fresh;
        fresh.KeyBox->setFont(form->KeyBox->font());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        const QImage drawn = show(fresh, lines, width);
        QCOMPARE(kept.size(), drawn.size());
        const int height = form->KeyBox->visualRect(form->KeyBox->model()->index(0, 0)).height();
        for (int row = 0; row < static_cast<int>(lines.size()) && (row + 1) * height <= kept.height(); ++row) {
            const QRect area(0, row * height, kept.width(), height);
            QVERIFY2(kept.copy(area) == drawn.copy(area), qPrintable(QString("row %1 differs").arg(row)));
        }
    }

    void aMirroredRowIsAlignedAsAStockLists()
    {
        // Right to left, as with -reverse or in Hebrew: the row at the right
        // edge, where a stock list puts its item's text, and still the text
        // first, then the code, read left to right.
        form->setLayoutDirection(Qt::RightToLeft);
        const std::string text = "abc";
        ShowAlone(text, 400);
        const RowPixels row = Row(0);
        QListWidget stock(form.get());
        stock.setFont(form->KeyBox->font());
        stock.setGeometry(form->KeyBox->geometry());
        stock.addItems(ShownLines(*form));
        stock.show();
        QCoreApplication::processEvents();
        const QRect rowArea = form->KeyBox->visualRect(form->KeyBox->model()->index(0, 0));
        const RowPixels stockRow(stock.viewport()->grab(rowArea).toImage().convertToFormat(QImage::Format_RGB32),
                                 form->KeyBox->palette().color(QPalette::Base));
        const QRect ours = row.Inked();
        const QRect theirs = stockRow.Inked();
        QVERIFY2(std::abs(ours.right() - theirs.right()) <= 2,
                 qPrintable(QString("the row ends at %1, a stock list's at %2").arg(ours.right()).arg(theirs.right())));
        QVERIFY2(ours.left() > row.Image().width() / 2, qPrintable(QString("the row starts at %1").arg(ours.left())));
        const QList<QPoint> code =
            row.Find(Text(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code), form->KeyBox->font(), Ink());
        const QList<QPoint> letters = row.Find("abc", form->KeyBox->font(), Ink());
        QVERIFY(code.size() == 1 && letters.size() == 1);
        QVERIFY(letters.front().x() < code.front().x());
    }

    void aRowIsAsHighAsAStockListsUnderItsStyle_data()
    {
        QTest::addColumn<QString>("style");
        for (const char* style : {"Fusion", "Windows", "Adwaita"}) {
            QTest::newRow(style) << QString(style);
        }
    }

    void aRowIsAsHighAsAStockListsUnderItsStyle()
    {
        // As high as the style makes a stock list's item, with the margins it
        // keeps around the text (Adwaita's are wider than the font's line).
        QFETCH(QString, style);
        QStyle* theStyle = QStyleFactory::create(style);
        QVERIFY2(theStyle != nullptr, qPrintable(style + " is not installed (scripts/install-deps installs it)"));
        theStyle->setParent(form.get());
        form->KeyBox->setStyle(theStyle);
        ShowAlone("abc", 400);
        QListWidget stock(form.get());
        stock.setStyle(theStyle);
        stock.setFont(form->KeyBox->font());
        stock.setGeometry(form->KeyBox->geometry());
        stock.addItems(ShownLines(*form));
        stock.show();
        QCoreApplication::processEvents();
        const QRect ours = form->KeyBox->visualRect(form->KeyBox->model()->index(0, 0));
        const QRect theirs = stock.visualRect(stock.model()->index(0, 0));
        QCOMPARE(ours.height(), theirs.height());
        QVERIFY(ours.height() >= form->KeyBox->fontMetrics().height());
        // And the text stands as high in it as a stock list's.
        const auto inked = [&](QAbstractItemView& view) {
            return RowPixels(view.viewport()->grab(ours).toImage().convertToFormat(QImage::Format_RGB32),
                             view.palette().color(QPalette::Base))
                .Inked();
        };
        const QRect ourInk = inked(*form->KeyBox);
        const QRect theirInk = inked(stock);
        QVERIFY2(std::abs(ourInk.top() - theirInk.top()) <= 1 && std::abs(ourInk.bottom() - theirInk.bottom()) <= 1,
                 qPrintable(QString("text from %1 to %2, a stock list's from %3 to %4")
                                .arg(ourInk.top())
                                .arg(ourInk.bottom())
                                .arg(theirInk.top())
                                .arg(theirInk.bottom())));
    }

    void aRowsWorkIsInProportionToWhatItShows_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::newRow("letters") << Repeated("_ZN9Namespace5Class6methodEv", 8000);
        QTest::newRow("spaces") << "a" + std::string(8000, ' ') + "b";
        QTest::newRow("tabs") << "a" + std::string(8000, '\t') + "b";
        QTest::newRow("controls and invisible characters")
            << Repeated(std::string_view("\0\x1B\xE2\x80\x8B\xC2\x85\xEF\xBB\xBF", 10), 8000);
        QTest::newRow("mixed directions") << Repeated("abc " + hebrew + " 123 ", 8000);
        QTest::newRow("emoji sequences") << Repeated(technologist + flag, 8000);
        QTest::newRow("flags") << Repeated(flag, 8000);
        QTest::newRow("skin tones and joiners")
            << Repeated("\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F\x92\xBB", 8000);
        QTest::newRow("16 MiB of letters") << Repeated("abcdefghijklmnop", std::size_t{16} << 20);
    }

    void aRowsWorkIsInProportionToWhatItShows()
    {
        // Measured in code units laid out: a few times what the row shows, and
        // a few characters' more, at any width up to a maximised window's.
        QFETCH(std::string, text);
        for (const int width : {120, 229, 640, 1260, 1900}) {
            const ui::CodeLineLayout row(hashcodes::CodeLine(text), form->KeyBox->font(), width);
            const qsizetype shown = row.shownText().size();
            QVERIFY2(row.unitsLaidOut() <= 5 * shown + 256,
                     qPrintable(QString("%1 wide: %2 code units laid out for %3 shown")
                                    .arg(width)
                                    .arg(row.unitsLaidOut())
                                    .arg(shown)));
        }
    }
};

// Makes the main function, with a QApplication, that runs the private slots. The moc file is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(KeyBoxRowTest)
#include "KeyBoxRowTest.moc"
