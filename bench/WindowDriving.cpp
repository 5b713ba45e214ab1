#include "WindowDriving.h"

#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"
#include "ui/HashTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>

namespace bench {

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

PaintCounter::PaintCounter(QWidget* widget)
{
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event)
{
    paints_ += event->type() == QEvent::Paint ? 1 : 0;
    return QObject::eventFilter(watched, event);
}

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

}  // namespace bench
