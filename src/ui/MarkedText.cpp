#include "ui/MarkedText.h"

#include <QLatin1String>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <iterator>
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
            marked(QLatin1String(mark.data(), static_cast<qsizetype>(mark.size())));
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

void appendBracketingMarks(QString& given, QStringView text)
{
    splitAtMarks(
        text, [&](QStringView run) { given.append(run); }, [&](QLatin1String mark) { given += u'[' + mark + u']'; });
}

}  // namespace ui
