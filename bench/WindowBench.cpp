// The real main window with a million lines in KeyBox: one Get Code, the
// handler and the view's repaint, beside the same with ten lines; the heap
// the window adds per line beyond the library's own list, and the heap its
// items for assistive technology hold once all are read; a repaint of KeyBox
// showing ten lines of 16 MiB each; one key of type-ahead in KeyBox, with
// the million lines and with the ten long ones; and a row's layout, tooltip
// and repaint for the texts hardest on them, beside letters of the same
// length.

#include "BenchSupport.h"
#include "WindowDriving.h"

#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "ui/CodeLineLayout.h"
#include "ui/CodeLineToolTip.h"
#include "ui/HashTest.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>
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
};

std::vector<HardText> HardTexts()
{
    constexpr std::size_t bytes = 8000;
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string technologist = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    return {
        {"letters", Repeated("_ZN9Namespace5Class6methodEv", bytes)},
        {"spaces", "a" + std::string(bytes, ' ') + "b"},
        {"tabs", "a" + std::string(bytes, '\t') + "b"},
        {"marks", Repeated(std::string_view("\0\x1B\xE2\x80\x8B\xC2\x85\xEF\xBB\xBF", 10), bytes)},
        {"mixed-directions", Repeated("abc " + hebrew + " 123 ", bytes)},
        {"combining-marks", "a" + Repeated("\xCC\x81", bytes)},
        {"marked-letters", Repeated("a\xCC\x81\xCC\xA3", bytes)},
        {"emoji", Repeated(technologist + flag, bytes)},
        {"16MiB-letters", Repeated("abcdefghijklmnop", std::size_t{16} << 20)},
        {"16MiB-spaces", "a" + std::string(std::size_t{16} << 20, ' ') + "b"},
    };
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

    // A row of each hard text: laid out at the list's width, its tooltip
    // made (which lays it out once more), and a repaint of ten such rows.
    const std::vector<HardText> hardTexts = HardTexts();
    std::vector<std::unique_ptr<TForm1>> hardForms;
    const QFont rowFont = small.KeyBox->font();
    const int rowWidth = small.KeyBox->viewport()->width() - 8;
    const QSize screen = small.screen()->availableGeometry().size();
    QWidget* const shownOn = small.KeyBox->viewport();
    for (const HardText& hard : hardTexts) {
        const std::string line = hashcodes::CodeLine(hard.text);
        const auto layOut = [line, rowFont, rowWidth](benchmark::State& state) {
            for (auto _ : state) {
                const ui::CodeLineLayout row(line, rowFont, rowWidth);
                benchmark::DoNotOptimize(row.codeLeft());
            }
        };
        const auto toolTip = [line, rowFont, rowWidth, screen, shownOn](benchmark::State& state) {
            for (auto _ : state) {
                const ui::CodeLineLayout row(line, rowFont, rowWidth);
                QString tip = ui::codeLineToolTip(line, QToolTip::palette(), QToolTip::font(), screen, *shownOn);
                benchmark::DoNotOptimize(tip);
            }
        };
        auto& form = hardForms.emplace_back(std::make_unique<TForm1>());
        Show(*form);
        for (char last = 'a'; last < 'a' + 10; ++last) {
            form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine(hard.text + last));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QWidget* viewport = form->KeyBox->viewport();
        const auto repaint = [viewport](benchmark::State& state) {
            for (auto _ : state) {
                viewport->repaint();
            }
        };
        bench::Register("window/row/layout/" + hard.name, layOut)
            ->Iterations(20)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        bench::Register("window/row/tooltip/" + hard.name, toolTip)
            ->Iterations(20)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        bench::Register("window/row/repaint-10/" + hard.name, repaint)
            ->Iterations(10)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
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
        const double letters = results.RealSeconds("window/row/layout/letters");
        const double lettersTip = results.RealSeconds("window/row/tooltip/letters");
        for (const HardText& hard : hardTexts) {
            const double layout = results.RealSeconds("window/row/layout/" + hard.name);
            const double tip = results.RealSeconds("window/row/tooltip/" + hard.name);
            const double repaint = results.RealSeconds("window/row/repaint-10/" + hard.name);
            std::snprintf(figures, sizeof figures, "layout %.3f ms, tooltip %.3f ms, ten rows %.3f ms", layout * 1e3,
                          tip * 1e3, repaint * 1e3);
            table.Note("Row of " + hard.name, figures);
            if (hard.name != "letters") {
                table.AtMost("  layout / letters'", layout / letters, 5);
                table.AtMost("  tooltip / letters'", tip / lettersTip, 5);
            }
            table.AtMost("  ten rows repainted / one 60 Hz frame", repaint / frameSeconds, 1);
        }
    } catch (const std::exception& missing) {
        std::printf("\n(no ratio table: %s)\n", missing.what());
        return 0;
    }
    table.Print("Window (offscreen, medians of the same run)");
    return 0;
}
