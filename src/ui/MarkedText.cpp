#include "ui/MarkedText.h"

#include "ui/TextBytes.h"
#include "ui/TextEnds.h"

#include <QLatin1String>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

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
            marked(characterAt(text, i), QLatin1String(mark.data(), static_cast<qsizetype>(mark.size())));
            run = i + unitsAt(text, i);
        }
    }
    plain(text.mid(run));
}

}  // namespace

MarkedText::MarkedText(QStringView whole)
{
    const QString bounded = withBoundedCharacters(whole);
    shown_.reserve(bounded.size());
    splitAtMarks(
        bounded, [this](QStringView run) { shown_.append(run); },
        [this](char32_t /*character*/, QLatin1String mark) {
            shown_.append(leftToRightIsolate);
            marks_.push_back({shown_.size(), mark.size()});
            shown_.append(mark);
            shown_.append(popDirectionalIsolate);
        });
}

MarkedText::MarkedText(const ReaderText& text)
{
    const auto addMark = [this](const QString& letters) {
        shown_.append(leftToRightIsolate);
        marks_.push_back({shown_.size(), letters.size()});
        shown_.append(letters);
        shown_.append(popDirectionalIsolate);
    };
    for (const ReaderText::Piece& piece : text.pieces()) {
        if (piece.mark.isEmpty()) {
            append(MarkedText(piece.plain));
        } else if (piece.count >= countedRun) {
            addMark(QString(piece.mark) + u'\u00D7' + QString::number(piece.count));
        } else {
            for (qsizetype one = 0; one < piece.count; ++one) {
                addMark(piece.mark);
            }
        }
    }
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

qsizetype MarkedText::cutAtOrAfter(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, shown_.size());
    for (;;) {
        // Looked for in steps of a few places on.
        const qsizetype to = std::min(shown_.size(), position + 8);
        const std::vector<bool> atBoundary = boundaries(position, to);
        for (qsizetype place = position; place <= to; ++place) {
            if (atBoundary[static_cast<std::size_t>(place - position)]) {
                return place;
            }
        }
        position = to + 1;
    }
}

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

ReaderText::ReaderText(QStringView text)
{
    append(text);
    settle();
}

void ReaderText::add(const Piece& piece)
{
    if (piece.mark.isEmpty() && piece.plain.isEmpty()) {
        return;
    }
    if (!pieces_.empty()) {
        Piece& last = pieces_.back();
        if (piece.mark.isEmpty() && last.mark.isEmpty()) {
            last.plain += piece.plain;
            return;
        }
        if (!piece.mark.isEmpty() && !last.mark.isEmpty() && piece.character == last.character) {
            last.count += piece.count;
            return;
        }
    }
    pieces_.push_back(piece);
}

void ReaderText::append(QStringView text)
{
    static constexpr QLatin1String space("SP");
    const auto plain = [this](QStringView run) {
        qsizetype done = 0;
        for (qsizetype i = 0; i < run.size(); ++i) {
            if (run[i] != u' ') {
                continue;
            }
            // A space that a combining mark goes on is of the mark's character.
            if (i + 1 < run.size() && QChar::isMark(characterAt(run, i + 1))) {
                continue;
            }
            add({run.mid(done, i - done).toString(), {}, 0, 0});
            add({{}, space, u' ', 1});
            done = i + 1;
        }
        add({run.mid(done).toString(), {}, 0, 0});
    };
    splitAtMarks(text, plain, [this](char32_t character, QLatin1String mark) { add({{}, mark, character, 1}); });
}

void ReaderText::append(const ReaderText& more)
{
    for (const Piece& piece : more.pieces_) {
        add(piece);
    }
}

void ReaderText::prepend(const ReaderText& more)
{
    ReaderText joined = more;
    joined.append(*this);
    pieces_ = std::move(joined.pieces_);
}

void ReaderText::settle()
{
    std::vector<Piece> pieces;
    pieces.swap(pieces_);
    for (Piece& piece : pieces) {
        if (piece.character == u' ' && piece.count < countedRun) {
            add({QString(piece.count, u' '), {}, 0, 0});
        } else {
            add(piece);
        }
    }
}

namespace {

// The UTF-8 bytes of a character. Not through QString::fromUcs4, which takes
// a leading U+FEFF for a byte order mark and drops it.
std::string utf8Of(char32_t character)
{
    const QByteArray bytes = QStringView(QChar::fromUcs4(character)).toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// How many times the unit stands one after another in the text from a
// place on (or, backwards, before it), compared a block at a time.
std::size_t repeatsFrom(std::string_view text, std::size_t from, std::string_view unit, bool backwards)
{
    std::string block;
    while (block.size() + unit.size() <= 256) {
        block += unit;
    }
    std::size_t count = 0;
    for (const std::string_view step : {std::string_view(block), unit}) {
        const std::size_t units = step.size() / unit.size();
        for (;;) {
            const std::size_t done = count * unit.size();
            const std::size_t left = backwards ? from - done : text.size() - from - done;
            if (left < step.size()) {
                break;
            }
            const std::size_t at = backwards ? from - done - step.size() : from + done;
            if (std::memcmp(text.data() + at, step.data(), step.size()) != 0) {
                break;
            }
            count += units;
        }
    }
    return count;
}

// What a run of a piece read counts against the bytes held: countedRun
// characters' bytes, however long it is.
std::size_t heldOfRun(std::size_t runBytes, std::size_t unitBytes)
{
    return std::min(runBytes, static_cast<std::size_t>(countedRun) * unitBytes);
}

// The start of a text as a reader is given it, and how many bytes of the
// text it was read from.
std::pair<ReaderText, std::size_t> readStart(std::string_view text, std::size_t heldBytes)
{
    ReaderText start;
    std::size_t read = 0;
    std::size_t held = heldBytes;
    while (held > 0 && read < text.size()) {
        const std::string_view chunk = utf8Prefix(text.substr(read), held);
        if (chunk.empty()) {
            break;
        }
        start.append(fromBytes(chunk));
        read += chunk.size();
        std::size_t counted = chunk.size();
        const ReaderText::Piece& last = start.pieces().back();
        if (!last.mark.isEmpty()) {
            // The run the chunk ends in is read to its end.
            const std::string unit = utf8Of(last.character);
            const std::size_t inChunk = std::min(chunk.size(), static_cast<std::size_t>(last.count) * unit.size());
            const std::size_t more = repeatsFrom(text, read, unit, false);
            start.lengthenLast(static_cast<qsizetype>(more));
            read += more * unit.size();
            counted -= inChunk - heldOfRun(inChunk, unit.size());
        }
        held -= std::min(held, counted);
    }
    return {std::move(start), read};
}

// The end of a text, likewise.
std::pair<ReaderText, std::size_t> readEnd(std::string_view text, std::size_t heldBytes)
{
    ReaderText end;
    std::size_t read = 0;
    std::size_t held = heldBytes;
    while (held > 0 && read < text.size()) {
        const std::string_view rest = text.substr(0, text.size() - read);
        const std::string_view chunk = utf8Suffix(rest, held);
        if (chunk.empty()) {
            break;
        }
        // Its spaces settled only once the run they may begin is whole.
        ReaderText piece;
        piece.append(fromBytes(chunk));
        read += chunk.size();
        std::size_t counted = chunk.size();
        const ReaderText::Piece& first = piece.pieces().front();
        if (!first.mark.isEmpty()) {
            const std::string unit = utf8Of(first.character);
            const std::size_t inChunk = std::min(chunk.size(), static_cast<std::size_t>(first.count) * unit.size());
            const std::size_t more = repeatsFrom(rest, rest.size() - chunk.size(), unit, true);
            piece.lengthenFirst(static_cast<qsizetype>(more));
            read += more * unit.size();
            counted -= inChunk - heldOfRun(inChunk, unit.size());
        }
        end.prepend(piece);
        held -= std::min(held, counted);
    }
    return {std::move(end), read};
}

}  // namespace

ReaderEnds readerEndsOf(std::string_view text, std::size_t heldBytes)
{
    ReaderEnds ends;
    auto [start, startBytes] = readStart(text, heldBytes);
    ends.start = std::move(start);
    if (startBytes < text.size()) {
        auto [end, endBytes] = readEnd(text.substr(startBytes), heldBytes);
        ends.cut = startBytes + endBytes < text.size();
        if (ends.cut) {
            ends.end = std::move(end);
        } else {
            ends.start.append(end);
        }
    }
    ends.start.settle();
    ends.end.settle();
    return ends;
}

}  // namespace ui
