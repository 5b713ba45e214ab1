// The real main window as a screen reader meets it through the real AT-SPI
// bus (run it under bench/run-on-accessibility-bus, as bench/run does), with
// clients in processes of their own (bench/ScreenReaderClient.py):
// - the requests a screen reader makes of a row (GetChildAtIndex, GetState,
//   GetIndexInParent, GetExtents, GetName, GetRole), each from the call to
//   its answer, on ten lines of 16 MiB that differ in their last byte,
//   beside ten short lines and a stock QListWidget of ten short lines; and
//   whether the rows the client holds still stand for their lines once it
//   has asked for the others;
// - Get Code with a million lines, the handler and the view's repaint, with
//   no client listening, then with one that listens to every event and asks
//   of each what a screen reader asks, before and after every line has been
//   read; and how long after the click that client has dealt with all Get
//   Code brought. The same for a line of 16 MiB added to ten such lines.
// A client once listening is known to the toolkit's bridge until the end,
// so these run one after another, in that order, each in rounds.

#include "BenchSupport.h"
#include "WindowDriving.h"

#include "hashcodes/ElfHash.h"
#include "ui/HashTest.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t millionLines = 1'000'000;
constexpr std::size_t longLine = std::size_t{16} << 20;
constexpr int rounds = 15;
constexpr int longRounds = 3;
constexpr int answerMilliseconds = 120'000;

const char* const longWindow = "ten lines of 16 MiB";
const char* const shortWindow = "ten short lines";
const char* const stockWindow = "stock list";

// Seconds on the monotonic clock, the one the client's time.monotonic()
// reads too.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Not a number if any sample is not.
double Median(std::vector<double> samples)
{
    if (samples.empty() ||
        std::any_of(samples.begin(), samples.end(), [](double sample) { return std::isnan(sample); })) {
        return std::nan("");
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A client of the bus in a process of its own, which writes what it finds a
// line at a time. While it is waited for, the event loop runs, and so the
// window answers it.
class Client {
public:
    explicit Client(const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) {
                lines_.push_back(process_.readLine().trimmed().toStdString());
            }
            loop_.quit();
        });
        QObject::connect(&process_, &QProcess::finished, &loop_, &QEventLoop::quit);
        process_.start(QStringLiteral("/usr/bin/python3"), QStringList{TAVRENNE_SCREEN_READER_CLIENT} + arguments);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client()
    {
        process_.terminate();
        process_.waitForFinished(10'000);
    }

    // The next line the client writes that starts with `start`, the lines
    // before it passed over; empty once the client has ended or timed out.
    std::string Next(const std::string& start)
    {
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop_, &QEventLoop::quit);
        timeout.start(answerMilliseconds);
        for (;;) {
            while (!lines_.empty()) {
                std::string line = std::move(lines_.front());
                lines_.pop_front();
                if (line.rfind(start, 0) == 0) {
                    return line;
                }
            }
            if (process_.state() == QProcess::NotRunning || !timeout.isActive()) {
                return {};
            }
            loop_.exec();
        }
    }

private:
    QProcess process_;
    QEventLoop loop_;
    std::deque<std::string> lines_;
};

// Has the listening client deal with all the window has told so far: the
// window's name changed is told after it, and the client says when it has
// dealt with that. Gives that time, not a number if it never said.
double ListenerDone(QWidget& window, Client& listener)
{
    QAccessibleEvent named(&window, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    std::istringstream marker(listener.Next("marker "));
    std::string word;
    double done = std::nan("");
    marker >> word >> done;
    return done;
}

// Seconds from the click to the list painted, and to the listening client
// done, if one listens.
struct GetCodeTimes {
    double handled;
    double heard;
};

// Types the text into Edit1 and clicks Get Code, as a person would. What
// typing told a listening client it has dealt with before the click.
GetCodeTimes GetCode(TForm1& form, const QString& text, Client* listener)
{
    const bench::PaintCounter paints(form.KeyBox->viewport());
    form.Edit1->setText(text);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (listener != nullptr) {
        ListenerDone(form, *listener);
    }
    const int before = paints.Count();
    const double clicked = Now();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    if (!bench::WaitForRepaint(paints, before)) {
        std::fprintf(stderr, "the list was not repainted\n");
    }
    GetCodeTimes times{Now() - clicked, std::nan("")};
    if (listener != nullptr) {
        times.heard = ListenerDone(form, *listener) - clicked;
    }
    return times;
}

// Get Code in rounds, for a text that sorts first and one that sorts last
// in turn; the medians of each.
std::map<std::string, GetCodeTimes> GetCodes(TForm1& form, Client* listener)
{
    const std::vector<std::string> names = bench::Names(rounds, 6);
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> samples;
    for (const std::string& name : names) {
        for (const auto& [where, prefix] : {std::pair("first", "0"), std::pair("last", "~")}) {
            const GetCodeTimes times = GetCode(form, QString::fromStdString(prefix + name), listener);
            samples[where].first.push_back(times.handled);
            samples[where].second.push_back(times.heard);
        }
    }
    std::map<std::string, GetCodeTimes> figures;
    for (const auto& [where, times] : samples) {
        figures[where] = {Median(times.first), Median(times.second)};
    }
    return figures;
}

// Get Code of lines of 16 MiB into the list of them.
GetCodeTimes GetLongCodes(TForm1& form, Client* listener)
{
    std::vector<double> handled;
    std::vector<double> heard;
    for (int round = 0; round < longRounds; ++round) {
        const QString text = QString(QChar(u'x')).repeated(static_cast<qsizetype>(longLine - 1)) + QChar(u'A' + round);
        const GetCodeTimes times = GetCode(form, text, listener);
        handled.push_back(times.handled);
        heard.push_back(times.heard);
    }
    return {Median(handled), Median(heard)};
}

// The requests client's figures: each window's requests, and its rows held.
struct RequestFigures {
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> milliseconds;  // median, max
    std::map<std::string, std::pair<int, int>> held;                                        // standing, rows
};

RequestFigures AskForRows()
{
    Client client({QStringLiteral("requests"), QCoreApplication::applicationName()});
    RequestFigures figures;
    for (std::string line = client.Next(""); !line.empty(); line = client.Next("")) {
        const QStringList fields = QString::fromStdString(line).split(u'\t');
        if (fields.size() == 5 && fields[0] == QLatin1String("request")) {
            figures.milliseconds[{fields[1].toStdString(), fields[2].toStdString()}] = {fields[3].toDouble(),
                                                                                        fields[4].toDouble()};
        } else if (fields.size() == 4 && fields[0] == QLatin1String("held")) {
            figures.held[fields[1].toStdString()] = {fields[2].toInt(), fields[3].toInt()};
        }
    }
    return figures;
}

std::string Milliseconds(double seconds)
{
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f ms", seconds * 1e3);
    return figure;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);

    // Ten short lines and ten of 16 MiB, each pair differing in its last
    // byte; the same short lines in a stock list.
    TForm1 shortLines;
    TForm1 longLines;
    shortLines.setWindowTitle(shortWindow);
    longLines.setWindowTitle(longWindow);
    QWidget stock;
    stock.setWindowTitle(stockWindow);
    auto* stockList = new QListWidget(&stock);
    (new QVBoxLayout(&stock))->addWidget(stockList);
    for (char last = 'a'; last < 'a' + 10; ++last) {
        const std::string shortText = std::string("_ZN9Namespace5") + last;
        shortLines.KeyBox->Items().AddCodeLine(hashcodes::CodeLine(shortText));
        stockList->addItem(QString::fromStdString(hashcodes::CodeLine(shortText)));
        longLines.KeyBox->Items().AddCodeLine(hashcodes::CodeLine(std::string(longLine - 1, 'x') + last));
    }
    bench::Show(shortLines);
    bench::Show(longLines);
    stock.show();
    TForm1 big;
    big.setWindowTitle(QStringLiteral("a million lines"));
    bench::Show(big);
    bench::Fill(big, bench::SortedCodeLines(millionLines));

    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive() && waited.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!QAccessible::isActive()) {
        std::fprintf(stderr, "no accessibility bus: run under bench/run-on-accessibility-bus\n");
        return 1;
    }

    std::printf("Requests of a client for the rows of each list (medians of 5 rounds over the rows)\n");
    std::fflush(stdout);
    const RequestFigures rows = AskForRows();
    for (const auto& [key, figures] : rows.milliseconds) {
        std::printf("  %-22s %-18s %9.3f ms (most %.3f ms)\n", key.first.c_str(), key.second.c_str(), figures.first,
                    figures.second);
    }

    std::printf("Get Code, no client listening\n");
    std::fflush(stdout);
    const std::map<std::string, GetCodeTimes> alone = GetCodes(big, nullptr);
    const GetCodeTimes longAlone = GetLongCodes(longLines, nullptr);

    std::printf("Get Code, a client listening\n");
    std::fflush(stdout);
    Client listener({QStringLiteral("listen"), QCoreApplication::applicationName()});
    if (listener.Next("ready").empty()) {
        std::fprintf(stderr, "the listening client did not start\n");
        return 1;
    }
    const std::map<std::string, GetCodeTimes> heard = GetCodes(big, &listener);
    const GetCodeTimes longHeard = GetLongCodes(longLines, &listener);

    // As the bridge's GetChildren asks for them.
    std::printf("Get Code, a client listening that has read every line\n");
    std::fflush(stdout);
    QAccessibleInterface* bigList = QAccessible::queryAccessibleInterface(big.KeyBox);
    for (int row = 0, count = bigList->childCount(); row < count; ++row) {
        bigList->child(row);
    }
    const std::map<std::string, GetCodeTimes> readAll = GetCodes(big, &listener);

    bench::RatioTable table;
    const std::vector<std::string> requests = {"GetChildAtIndex", "GetState", "GetIndexInParent",
                                               "GetExtents",      "GetName",  "GetRole"};
    // Not a number where the client gave none, which no limit lets pass.
    const auto median = [&rows](const char* window, const std::string& request) {
        const auto found = rows.milliseconds.find({window, request});
        return found != rows.milliseconds.end() ? found->second.first : std::nan("");
    };
    for (const std::string& request : requests) {
        const double longMs = median(longWindow, request);
        char figures[96];
        std::snprintf(figures, sizeof figures, "%.3f ms; short %.3f, stock %.3f", longMs, median(shortWindow, request),
                      median(stockWindow, request));
        table.Note(request + " of a row of ten 16 MiB lines", figures);
        table.AtMost("  the same, ms (within 1 ms)", longMs, 1.0);
    }
    const auto held = rows.held.find(longWindow);
    table.AtLeast("Rows of 16 MiB held that stand for their lines, of all",
                  held != rows.held.end() ? double(held->second.first) / held->second.second : std::nan(""), 1.0);
    table.Note("Get Code, 1M lines, no client listening",
               Milliseconds(alone.at("first").handled) + ", last " + Milliseconds(alone.at("last").handled));
    for (const char* where : {"first", "last"}) {
        const GetCodeTimes& before = heard.at(where);
        const GetCodeTimes& after = readAll.at(where);
        table.Note(std::string("Get Code, 1M lines, line sorting ") + where + ", a client listening",
                   Milliseconds(before.handled) + ", client done " + Milliseconds(before.heard));
        table.AtMost("  the same / no client listening", before.handled / alone.at(where).handled, 2.0);
        table.Note("  the same, once the client has read every line",
                   Milliseconds(after.handled) + ", client done " + Milliseconds(after.heard));
        table.AtMost("  the same / before it read them", after.handled / before.handled, 2.0);
    }
    table.Note("Get Code of a 16 MiB line into ten, no client listening", Milliseconds(longAlone.handled));
    table.Note("  the same, a client listening",
               Milliseconds(longHeard.handled) + ", client done " + Milliseconds(longHeard.heard));
    table.Print("Screen readers (the real AT-SPI bus, medians of the same run)");
    return 0;
}
