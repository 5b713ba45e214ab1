// The real main window with a million lines in KeyBox: one Get Code, the
// handler and the view's repaint, beside the same with ten lines; the heap
// the window adds per line beyond the library's own list; a repaint of
// KeyBox showing ten lines of 16 MiB each; and one key of type-ahead in
// KeyBox, with the million lines and with the ten long ones.

#include "BenchSupport.h"

#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"
#include "ui/HashTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t millionLines = 1'000'000;
constexpr double frameSeconds = 1.0 / 60;

std::vector<std::string> Names(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> names(count, std::string(8, ' '));
    for (std::string& name : names) {
        for (char& ch : name) {
            ch = static_cast<char>(letter(random));
        }
    }
    return names;
}

std::vector<std::string> SortedCodeLines(std::size_t count)
{
    std::vector<std::string> lines;
    for (const std::string& name : Names(count, 5)) {
        lines.push_back(hashcodes::CodeLine(name));
    }
    std::stable_sort(lines.begin(), lines.end(), hashcodes::LinePrecedes);
    return lines;
}

// Counts the paints of a widget, to know when the view has shown a change.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const noexcept { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        paints_ += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }

private:
    int paints_ = 0;
};

// Processes events until the list has been painted again; false if it was
// not within a second.
bool WaitForRepaint(const PaintCounter& paints, int before)
{
    QElapsedTimer waited;
    waited.start();
    while (paints.Count() == before) {
        if (waited.elapsed() > 1000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Whatever the repaint posted in turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

// Adds the lines through the window's model, letting the event loop run
// now and then as it would between a person's clicks: each line added posts
// events, and a million of them unprocessed would leave the event queue's
// own buffer a million entries long.
void Fill(TForm1& form, const std::vector<std::string>& lines)
{
    std::size_t added = 0;
    for (const std::string& line : lines) {
        form.KeyBox->Items().AddCodeLine(line);
        if (++added % 1000 == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Show(TForm1& form)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was not shown\n");
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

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
    } catch (const std::exception& missing) {
        std::printf("\n(no ratio table: %s)\n", missing.what());
        return 0;
    }
    table.Print("Window (offscreen, medians of the same run)");
    return 0;
}
