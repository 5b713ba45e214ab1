#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QEvent;
class QWidget;
class TForm1;

namespace bench {

// Names of eight random lower-case letters, the same for the same seed.
std::vector<std::string> Names(std::size_t count, std::uint32_t seed);

// The code lines of that many names, in the list's order.
std::vector<std::string> SortedCodeLines(std::size_t count);

// Counts the paints of a widget, to know when the view has shown a change.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);
    int Count() const noexcept { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int paints_ = 0;
};

// Processes events until the widget has been painted again; false if it was
// not within a second.
bool WaitForRepaint(const PaintCounter& paints, int before);

// Adds the lines through the window's model, letting the event loop run
// now and then as it would between a person's clicks: each line added posts
// events, and a million of them unprocessed would leave the event queue's
// own buffer a million entries long.
void Fill(TForm1& form, const std::vector<std::string>& lines);

// Shows the window and waits until it is on the screen.
void Show(TForm1& form);

}  // namespace bench
