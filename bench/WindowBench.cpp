// The real main window with a million lines in KeyBox: one Get Code, the
// handler and the view's repaint, beside the same with ten lines; the heap
// the window adds per line beyond the library's own list, and the heap its
// items for assistive technology hold once all are read; a repaint of KeyBox
// showing ten lines of 16 MiB each; one key of type-ahead in KeyBox, with
// the million lines and with the ten long ones; and, for the texts hardest
// on a row, at the window's stored width and maximised: a row's layout, ten
// rows repainted and laid out anew, and a row's tooltip from its event to
// its paint, beside letters of the same length and, for colour glyphs,
// beside a stock list showing what the rows show.

#include "BenchSupport.h"
#include "WindowDriving.h"

#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "ui/CodeLineLayout.h"
#include "ui/HashTest.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHelpEvent>
#include <QListWidget>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using bench::Fill;
using bench::Names;
using bench::PaintCounter;
using bench::Show;
using bench::SortedCodeLines;
using bench::WaitForRepaint;

constexpr std::size_t millionLines = 1'000'000;
constexpr double frameSeconds = 1.0 / 60;

// Types a name into Edit1 and clicks Get Code, as a person would.
void GetCode(benchmark::State& state, TForm1& form, const std::function<void()>& afterEach)
{
    const PaintCounter paints(form.KeyBox->viewport());
    const std::vector<std::string> names = Names(4096, 6);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.Edit1->setText(QString::fromStdString(names[next++ % names.size()]));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const int before = paints.Count();
        state.ResumeTiming();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        if (!WaitForRepaint(paints, before)) {
            state.SkipWithError("the list was not repainted");
            break;
        }
        state.PauseTiming();
        afterEach();
        state.ResumeTiming();
    }
}

// Types one letter into KeyBox, a new search each time, and waits for the
// list to show the line it lands on. The letters go round the first `letters`
// of the alphabet, so that each key moves the cursor to another line.
void TypeAhead(benchmark::State& state, TForm1& form, int letters)
{
    const PaintCounter paints(form.KeyBox->viewport());
    // Every key starts a search of its own rather than adding to the last.
    QApplication::setKeyboardInputInterval(0);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::qWait(2);
        const int before = paints.Count();
        const auto letter = static_cast<char>('a' + next++ % letters);
        state.ResumeTiming();
        QTest::keyClick(form.KeyBox, letter);
        if (!WaitForRepaint(paints, before)) {
            state.SkipWithError("the list was not repainted");
            break;
        }
    }
}

std::string Repeated(std::string_view piece, std::size_t bytes)
{
    std::string text;
    while (text.size() + piece.size() <= bytes) {
        text += piece;
    }
    return text;
}

// Texts people paste that are hardest on a row: its layout, its tooltip and
// its paint; the first, letters, is what the others are compared with.
struct HardText {
    std::string name;
    std::string text;
    // Whether its rows are compared with a stock list's too: texts of
    // colour glyphs, whose cost is mostly the toolkit's.
    bool besideStock = false;
};

std::vector<HardText> HardTexts()
{
    constexpr std::size_t bytes = 8000;
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string technologist = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    // A woman of a medium skin tone, a joiner and a laptop.
    const std::string toned = "\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F\x92\xBB";
    return {
        {"letters", Repeated("_ZN9Namespace5Class6methodEv", bytes), true},
        {"spaces", "a" + std::string(bytes, ' ') + "b"},
        {"tabs", "a" + std::string(bytes, '\t') + "b"},
        {"marks", Repeated(std::string_view("\0\x1B\xE2\x80\x8B\xC2\x85\xEF\xBB\xBF", 10), bytes)},
        {"mixed-directions", Repeated("abc " + hebrew + " 123 ", bytes)},
        {"combining-marks", "a" + Repeated("\xCC\x81", bytes)},
        {"marked-letters", Repeated("a\xCC\x81\xCC\xA3", bytes)},
        {"emoji", Repeated(technologist + flag, bytes), true},
        {"emoji-flags", Repeated(flag, bytes), true},
        {"emoji-skin-tones-zwj", Repeated(toned, bytes), true},
        {"16MiB-letters", Repeated("abcdefghijklmnop", std::size_t{16} << 20)},
        {"16MiB-spaces", "a" + std::string(std::size_t{16} << 20, ' ') + "b"},
    };
}

// The two widths rows are measured at: the window's stored one, and the
// window maximised on a screen 1,920 pixels wide.
struct RowWidth {
    const char* name;
    int windowWidth;
};
constexpr RowWidth rowWidths[] = {{"stored", 0}, {"wide", 1920}};

// Counts the paints of every tooltip label, to know when one has shown.
class ToolTipPaints : public QObject {
public:
    ToolTipPaints() { QCoreApplication::instance()->installEventFilter(this); }
    int Count() const noexcept { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        paints_ += event->type() == QEvent::Paint && watched->inherits("QTipLabel") ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }

private:
    int paints_ = 0;
};

// Closes the tooltip shown, as it is before the pointer first rests on a
// row: the next one is a new label, laid out from nothing.
void CloseToolTips()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible()) {
            window->close();
        }
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Ten rows of a hard text in a window, and the benchmarks of a row of it at
// each width: its layout alone; the ten rows repainted as they are (a
// hover, a selection, an expose); the window made a pixel or so wider,
// which lays every row out anew (a resize step); and a row's
// tooltip, from the event of the pointer resting on it until the tooltip
// has painted. Texts of colour glyphs have a stock list beside them.
class HardRows {
public:
    HardRows(const HardText& hard, ToolTipPaints& toolTips) : hard_(hard), toolTips_(toolTips)
    {
        Show(form_);
        storedWidth_ = form_.width();
        for (char last = 'a'; last < 'a' + 10; ++last) {
            form_.KeyBox->Items().AddCodeLine(hashcodes::CodeLine(hard.text + last));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        line_ = std::string(form_.KeyBox->Items().line(0));
        for (const RowWidth& width : rowWidths) {
            SetWidth(width);
            stocks_.push_back(hard.besideStock ? MakeStock() : nullptr);
            withToolTip_.push_back(ui::CodeLineLayout(line_, form_.KeyBox->font(), rowWidth_).elided());
        }
    }

    const HardText& Hard() const noexcept { return hard_; }
    // Whether the row has a tooltip at the width: only a row that does not
    // show its whole line has one.
    bool HasToolTip(std::size_t width) const { return withToolTip_[width]; }

    void Register()
    {
        for (std::size_t at = 0; at < std::size(rowWidths); ++at) {
            const std::string name = hard_.name + "/" + rowWidths[at].name;
            const auto timed = [this, at](void (HardRows::*body)(benchmark::State&)) {
                return [this, at, body](benchmark::State& state) {
                    SetWidth(rowWidths[at]);
                    (this->*body)(state);
                };
            };
            bench::Register("window/row/layout/" + name, timed(&HardRows::LayOut))
                ->Iterations(10)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            bench::Register("window/row/repaint-10/" + name, timed(&HardRows::Repaint))
                ->Iterations(10)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            bench::Register("window/row/resize-10/" + name, timed(&HardRows::Resize))
                ->Iterations(5)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            if (HasToolTip(at)) {
                bench::Register("window/row/tooltip/" + name, timed(&HardRows::ToolTip))
                    ->Iterations(3)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
            if (HasToolTip(at) && hard_.besideStock) {
                bench::Register("window/row/stock-tooltip/" + name, timed(&HardRows::StockToolTip))
                    ->Iterations(3)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
            if (QListWidget* stock = stocks_[at].get()) {
                bench::Register("window/row/stock-repaint-10/" + name,
                                [stock](benchmark::State& state) {
                                    QWidget* viewport = stock->viewport();
                                    for (auto _ : state) {
                                        viewport->repaint();
                                    }
                                })
                    ->Iterations(5)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }

private:
    void SetWidth(const RowWidth& width)
    {
        const int windowWidth = width.windowWidth > 0 ? width.windowWidth : storedWidth_;
        if (form_.width() != windowWidth) {
            form_.resize(windowWidth, form_.height());
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        rowWidth_ = form_.KeyBox->viewport()->width() - 8;
    }

    // A stock list of the list's size and font, whose ten items are what the
    // rows show of their lines at this width: the toolkit's own cost of
    // laying out and drawing those glyphs, which it pays on every paint.
    std::unique_ptr<QListWidget> MakeStock() const
    {
        auto stock = std::make_unique<QListWidget>();
        stock->setFont(form_.KeyBox->font());
        stock->resize(form_.KeyBox->size());
        const ui::CodeLineLayout row(line_, form_.KeyBox->font(), rowWidth_);
        const std::string_view code = hashcodes::SplitCodeLine(line_).code;
        for (int item = 0; item < 10; ++item) {
            stock->addItem(row.shownText().shown() + QString::fromLatin1(code.data(), qsizetype(code.size())));
        }
        stock->show();
        if (!QTest::qWaitForWindowExposed(stock.get())) {
            std::fprintf(stderr, "the stock list was not shown\n");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return stock;
    }

    void LayOut(benchmark::State& state)
    {
        const QFont font = form_.KeyBox->font();
        for (auto _ : state) {
            const ui::CodeLineLayout row(line_, font, rowWidth_);
            benchmark::DoNotOptimize(row.codeLeft());
        }
    }

    void Repaint(benchmark::State& state)
    {
        QWidget* viewport = form_.KeyBox->viewport();
        // Once before, as the rows were shown at this width before a repaint.
        viewport->repaint();
        for (auto _ : state) {
            viewport->repaint();
        }
    }

    // Each step to a width the rows have not been laid out at lately (the
    // widths go round two hundred of them), as a resize dragged along.
    void Resize(benchmark::State& state)
    {
        const PaintCounter paints(form_.KeyBox->viewport());
        const int width = form_.width();
        for (auto _ : state) {
            const int before = paints.Count();
            form_.resize(width + 1 + resizeSteps_++ % 200, form_.height());
            if (!WaitForRepaint(paints, before)) {
                state.SkipWithError("the list was not repainted");
                break;
            }
        }
    }

    // Where the pointer rests on the first row.
    QPoint PointerPlace() const { return {20, form_.KeyBox->fontMetrics().height() / 2}; }

    // Processes events until a tooltip has painted; false if none did within
    // five seconds.
    bool WaitForToolTip(int before) const
    {
        QElapsedTimer waited;
        waited.start();
        while (toolTips_.Count() == before && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return toolTips_.Count() != before;
    }

    void ToolTip(benchmark::State& state)
    {
        QWidget* viewport = form_.KeyBox->viewport();
        for (auto _ : state) {
            state.PauseTiming();
            CloseToolTips();
            const int before = toolTips_.Count();
            state.ResumeTiming();
            QHelpEvent help(QEvent::ToolTip, PointerPlace(), viewport->mapToGlobal(PointerPlace()));
            QCoreApplication::sendEvent(viewport, &help);
            if (!WaitForToolTip(before)) {
                state.SkipWithError("no tooltip was painted");
                break;
            }
        }
        CloseToolTips();
    }

    // The toolkit's own share of a tooltip: the row's tooltip text shown by
    // QToolTip alone, from the call to its paint.
    void StockToolTip(benchmark::State& state)
    {
        QWidget* viewport = form_.KeyBox->viewport();
        const QPoint pointer = viewport->mapToGlobal(PointerPlace());
        QHelpEvent help(QEvent::ToolTip, PointerPlace(), pointer);
        QCoreApplication::sendEvent(viewport, &help);
        const QString text = QToolTip::text();
        for (auto _ : state) {
            state.PauseTiming();
            CloseToolTips();
            const int before = toolTips_.Count();
            state.ResumeTiming();
            QToolTip::showText(pointer, text, viewport);
            if (!WaitForToolTip(before)) {
                state.SkipWithError("no tooltip was painted");
                break;
            }
        }
        CloseToolTips();
    }

    const HardText& hard_;
    ToolTipPaints& toolTips_;
    TForm1 form_;
    int storedWidth_ = 0;
    std::string line_;
    int rowWidth_ = 0;
    int resizeSteps_ = 0;
    std::vector<std::unique_ptr<QListWidget>> stocks_;
    std::vector<bool> withToolTip_;
};

// The ratio table's rows for the hard texts.
void TableHardRows(bench::RatioTable& table, const bench::MedianCollector& results,
                   const std::vector<std::unique_ptr<HardRows>>& hardRows)
{
    char figures[160];
    for (std::size_t widthAt = 0; widthAt < std::size(rowWidths); ++widthAt) {
        const RowWidth& width = rowWidths[widthAt];
        const std::string at = std::string("/") + width.name;
        const double letters = results.RealSeconds("window/row/repaint-10/letters" + at);
        const double lettersResize = results.RealSeconds("window/row/resize-10/letters" + at);
        for (const std::unique_ptr<HardRows>& rows : hardRows) {
            const HardText& hard = rows->Hard();
            const std::string name = hard.name + at;
            const double layout = results.RealSeconds("window/row/layout/" + name);
            const double repaint = results.RealSeconds("window/row/repaint-10/" + name);
            const double resize = results.RealSeconds("window/row/resize-10/" + name);
            const bool hasTip = rows->HasToolTip(widthAt);
            const double tip = hasTip ? results.RealSeconds("window/row/tooltip/" + name) : 0;
            char tipFigure[48] = "no tooltip: the row shows all of its line";
            if (hasTip) {
                std::snprintf(tipFigure, sizeof tipFigure, "tooltip %.3f ms", tip * 1e3);
            }
            std::snprintf(figures, sizeof figures, "layout %.3f ms; ten rows: repaint %.3f ms, resize step %.3f ms; %s",
                          layout * 1e3, repaint * 1e3, resize * 1e3, tipFigure);
            table.Note("Row of " + hard.name + ", " + width.name + " width", figures);
            table.AtMost("  ten rows repainted / one 60 Hz frame", repaint / frameSeconds, 1);
            if (hard.name != "letters") {
                table.AtMost("  ten rows repainted / letters'", repaint / letters, 5);
                table.AtMost("  resize step / letters'", resize / lettersResize, 5);
            }
            table.AtMost("  resize step / one 60 Hz frame", resize / frameSeconds, 1);
            if (hasTip) {
                table.AtMost("  tooltip, event to painted, ms", tip * 1e3, 50);
            }
            if (hard.besideStock) {
                const double stock = results.RealSeconds("window/row/stock-repaint-10/" + name);
                std::snprintf(figures, sizeof figures, "%.3f ms", stock * 1e3);
                table.Note("  a stock list of the same ten rows' texts, repaint", figures);
                table.AtMost("  resize step / stock list's repaint", resize / stock, 2);
            }
            if (hard.besideStock && hasTip) {
                const double stockTip = results.RealSeconds("window/row/stock-tooltip/" + name);
                std::snprintf(figures, sizeof figures, "%.3f ms", stockTip * 1e3);
                table.Note("  its tooltip's text shown by QToolTip alone", figures);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::vector<std::string> lines = SortedCodeLines(millionLines);

    // The library's heap for the lines alone, then the window's for the same
    // lines once it has laid them out and painted.
    std::size_t libraryHeap = 0;
    {
        const std::size_t start = bench::HeapInUse();
        hashcodes::CodeList list;
        for (const std::string& line : lines) {
            list.AddCodeLine(line);
        }
        libraryHeap = bench::HeapInUse() - start;
    }
    TForm1 big;
    Show(big);
    const std::size_t start = bench::HeapInUse();
    Fill(big, lines);
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    const std::size_t windowHeap = bench::HeapInUse() - start;
    const double count = static_cast<double>(lines.size());
    const double viewBytesPerLine = (static_cast<double>(windowHeap) - static_cast<double>(libraryHeap)) / count;
    std::printf("Heap per line: library's list %.1f bytes, the window's KeyBox %.1f bytes, added by the view %.2f\n",
                static_cast<double>(libraryHeap) / count, static_cast<double>(windowHeap) / count, viewBytesPerLine);
    std::fflush(stdout);

    TForm1 small;
    Show(small);
    const std::vector<std::string> ten(lines.begin(), lines.begin() + 10);
    const auto backToTen = [&] {
        small.KeyBox->Items().ClearCodeLines();
        Fill(small, ten);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    backToTen();

    benchmark::RegisterBenchmark("window/get-code/10-lines",
                                 [&](benchmark::State& state) { GetCode(state, small, backToTen); })
        ->Iterations(50)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("window/get-code/1M-lines",
                                 [&](benchmark::State& state) { GetCode(state, big, [] {}); })
        ->Iterations(50)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    // Ten lines of 16 MiB each fill the view; each repaint paints them all.
    TForm1 wide;
    Show(wide);
    for (int line = 0; line < 10; ++line) {
        wide.KeyBox->Items().AddCodeLine(std::string(std::size_t{16} << 20, static_cast<char>('a' + line)));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    benchmark::RegisterBenchmark("window/repaint/10-lines-of-16MiB",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) {
                                         wide.KeyBox->viewport()->repaint();
                                     }
                                 })
        ->Iterations(50)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);

    benchmark::RegisterBenchmark("window/type-ahead/1M-lines",
                                 [&](benchmark::State& state) { TypeAhead(state, big, 26); })
        ->Iterations(50)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("window/type-ahead/10-lines-of-16MiB",
                                 [&](benchmark::State& state) { TypeAhead(state, wide, 10); })
        ->Iterations(50)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);

    // The items a client holds once it has read every line, as the bridge's
    // GetChildren asks for them: the heap they take.
    QAccessibleInterface* bigList = QAccessible::queryAccessibleInterface(big.KeyBox);
    const std::size_t heapBeforeReading = bench::HeapInUse();
    for (int row = 0, rows = bigList->childCount(); row < rows; ++row) {
        benchmark::DoNotOptimize(bigList->child(row));
    }
    const std::size_t heapAfterReading = bench::HeapInUse();
    const std::size_t itemsHeap = heapAfterReading - std::min(heapBeforeReading, heapAfterReading);

    // Ten rows of each hard text at each width, and a row of it.
    const std::vector<HardText> hardTexts = HardTexts();
    ToolTipPaints toolTips;
    std::vector<std::unique_ptr<HardRows>> hardRows;
    for (const HardText& hard : hardTexts) {
        hardRows.push_back(std::make_unique<HardRows>(hard, toolTips));
        hardRows.back()->Register();
    }

    bench::MedianCollector results;
    bench::RunBenchmarks(argc, argv, results);

    bench::RatioTable table;
    try {
        const double ten = results.RealSeconds("window/get-code/10-lines");
        const double million = results.RealSeconds("window/get-code/1M-lines");
        char figures[96];
        std::snprintf(figures, sizeof figures, "%.3f ms; 10 lines: %.3f ms", million * 1e3, ten * 1e3);
        table.Note("Get Code with 1M lines, handler + repaint", figures);
        table.AtMost("  the same / one 60 Hz frame (well inside: half)", million / frameSeconds, 0.5);
        table.AtMost("Heap the view adds per line, bytes", viewBytesPerLine, 0.5);
        const double repaint = results.RealSeconds("window/repaint/10-lines-of-16MiB");
        std::snprintf(figures, sizeof figures, "%.3f ms", repaint * 1e3);
        table.Note("Repaint of KeyBox showing ten lines of 16 MiB", figures);
        table.AtMost("  the same / one 60 Hz frame", repaint / frameSeconds, 1.0);
        for (const char* lines : {"1M-lines", "10-lines-of-16MiB"}) {
            const double key = results.RealSeconds(std::string("window/type-ahead/") + lines);
            std::snprintf(figures, sizeof figures, "%.3f ms", key * 1e3);
            table.Note(std::string("One type-ahead key, ") + lines + ", search + repaint", figures);
            table.AtMost("  the same / one 60 Hz frame (well inside: half)", key / frameSeconds, 0.5);
        }
        table.AtMost("Heap held by the items of 1M lines read, MiB", static_cast<double>(itemsHeap) / (1 << 20), 8);
        TableHardRows(table, results, hardRows);
    } catch (const std::exception& missing) {
        std::printf("\n(no ratio table: %s)\n", missing.what());
        return 0;
    }
    table.Print("Window (offscreen, medians of the same run)");
    return 0;
}
