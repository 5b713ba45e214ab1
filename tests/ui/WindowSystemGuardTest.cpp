// What the program says without a window system, and how the guard that
// says it treats the toolkit's messages meanwhile. The abort it prevents is
// tested on the real program (no-display).

#include "ui/WindowSystemGuard.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui::NoDisplayLine;
using ui::RequestFrom;
using ui::WindowSystemGuard;
using ui::WindowSystemRequest;

// Keeps a missing value, shown as (none), apart from an empty one, shown as a pair of quotes. It
// also makes the tests compare text, where EXPECT_EQ on two char pointers would compare addresses.
std::string Shown(const char* value)
{
    return value == nullptr ? "(none)" : std::string("\"") + value + '"';
}

// Members a case does not name keep their defaults. The cases fix which source is reported: a
// -platform option hides QT_QPA_PLATFORM and a -display option hides DISPLAY, while
// WAYLAND_DISPLAY is listed in either case.
TEST(NoDisplayLine, NamesWhatWasAskedForTheOptionsBeforeTheVariables)
{
    struct Case {
        WindowSystemRequest request;
        std::string said;
    };
    // In the escaping case a line feed becomes \x0a, a tab \x09 and the byte 7F \x7f, while a
    // quote and a backslash each gain a backslash. The last case shows that the UTF-8 bytes C3 A9
    // pass through unchanged.
    const Case cases[] = {
        {{}, "(DISPLAY is not set, WAYLAND_DISPLAY is not set)"},
        {{.displayVariable = ":157"}, "(DISPLAY is \":157\", WAYLAND_DISPLAY is not set)"},
        {{.displayVariable = ""}, "(DISPLAY is \"\", WAYLAND_DISPLAY is not set)"},
        {{.waylandDisplayVariable = "wayland-1"}, "(DISPLAY is not set, WAYLAND_DISPLAY is \"wayland-1\")"},
        {{.platformVariable = "xcb"}, "(QT_QPA_PLATFORM is \"xcb\", DISPLAY is not set, WAYLAND_DISPLAY is not set)"},
        {{.platformOption = "wayland", .platformVariable = "xcb", .displayVariable = ":1"},
         "(-platform \"wayland\", DISPLAY is \":1\", WAYLAND_DISPLAY is not set)"},
        {{.displayOption = "host:2", .displayVariable = ":1", .waylandDisplayVariable = "w"},
         "(-display \"host:2\", WAYLAND_DISPLAY is \"w\")"},
        // Still one line, whatever the values hold.
        {{.displayVariable = ":1\n\"x\\\x7f\t"},
         "(DISPLAY is \":1\\x0a\\\"x\\\\\\x7f\\x09\", WAYLAND_DISPLAY is not set)"},
        {{.displayVariable = "h\xC3\xA9:0"}, "(DISPLAY is \"h\xC3\xA9:0\", WAYLAND_DISPLAY is not set)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoDisplayLine(c.request), "tavrenne: there is no display to open the window on " + c.said);
    }
}

TEST(WindowSystemRequest, OptionsAreReadAsTheToolkitReadsThem)
{
    struct Case {
        std::vector<const char*> argv;
        const char* platform;
        const char* display;
    };
    // One dash or two are accepted, the last of repeated options wins, and an option at the end
    // without a value counts as absent. The argument after an option is its value even if it
    // starts with a dash: in "-platform -display :3" the platform is "-display", and no display is
    // set. Longer or shortened names do not match.
    const Case cases[] = {
        {{"tavrenne"}, nullptr, nullptr},
        {{"tavrenne", "-platform", "xcb"}, "xcb", nullptr},
        {{"tavrenne", "--platform", "xcb", "--display", ":3"}, "xcb", ":3"},
        {{"tavrenne", "-platform", "a", "-platform", "b"}, "b", nullptr},
        {{"tavrenne", "-platform"}, nullptr, nullptr},
        {{"tavrenne", "-platform", "-display", ":3"}, "-display", nullptr},
        {{"tavrenne", "file", "-display", ":3", "-reverse"}, nullptr, ":3"},
        {{"tavrenne", "-platformx", "xcb", "-displa", ":3"}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Unlike main's argv, these arrays have no null pointer at the end, so the count alone
        // bounds the reading. The variables are not compared here, since they come from the
        // environment the test runs in.
        const WindowSystemRequest request = RequestFrom(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(Shown(request.platformOption), Shown(c.platform)) << c.argv.size() << " arguments";
        EXPECT_EQ(Shown(request.displayOption), Shown(c.display)) << c.argv.size() << " arguments";
    }
}

TEST(WindowSystemRequest, AnEmptyPlatformVariableIsNoChoiceAnEmptyDisplayIsOne)
{
    // The assertions end the test if a variable cannot be set, as the expectations below would
    // then say nothing. The values stay set for the rest of the process.
    ASSERT_EQ(::setenv("QT_QPA_PLATFORM", "", 1), 0);
    ASSERT_EQ(::setenv("DISPLAY", "", 1), 0);
    ASSERT_EQ(::setenv("WAYLAND_DISPLAY", "", 1), 0);
    const char* argv[] = {"tavrenne"};
    const WindowSystemRequest request = RequestFrom(1, argv);
    EXPECT_EQ(Shown(request.platformVariable), Shown(nullptr));
    EXPECT_EQ(Shown(request.displayVariable), Shown(""));
    EXPECT_EQ(Shown(request.waylandDisplayVariable), Shown(""));
}

// The messages that reach the handler the guard stands in front of.
std::vector<std::pair<std::string, std::string>> received;

// A message handler is a plain function pointer and cannot capture, so the messages go into a
// variable outside it. The text is copied, and a null category is recorded as an empty string.
void Receive(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    received.emplace_back(context.category != nullptr ? context.category : "", text.toStdString());
}

// Receive is installed before the guard is built, so the guard finds it as the handler to pass
// messages on to. The two qt.qpa messages are held and arrive after the others, in their own
// order: "could not connect" is sent first but received third.
TEST(WindowSystemGuard, HoldsBackThePlatformsMessagesUntilReleasedAndPassesTheRestAtOnce)
{
    const QLoggingCategory xcb("qt.qpa.xcb");
    const QLoggingCategory plugin("qt.qpa.plugin");
    const QLoggingCategory other("qt.widgets");
    using Messages = std::vector<std::pair<std::string, std::string>>;
    // Released by Release(), and by the destructor alone.
    for (const bool explicitRelease : {true, false}) {
        // Both rounds share this list, so it starts empty for each.
        received.clear();
        const QtMessageHandler original = qInstallMessageHandler(Receive);
        {
            // The block ends the guard's life before the next expectation, so in the second round
            // the destructor has to do the releasing.
            const char* argv[] = {"tavrenne"};
            WindowSystemGuard guard(1, argv);
            qCWarning(xcb, "could not connect");
            qWarning("plain");
            qCWarning(plugin, "could not load");
            qCWarning(other, "widget");
            EXPECT_EQ(received, (Messages{{"default", "plain"}, {"qt.widgets", "widget"}}));
            if (explicitRelease) {
                // Released twice on purpose: the full list compared below would show a message
                // delivered again by the second call or by the destructor.
                guard.Release();
                guard.Release();
            }
        }
        EXPECT_EQ(received, (Messages{{"default", "plain"},
                                      {"qt.widgets", "widget"},
                                      {"qt.qpa.xcb", "could not connect"},
                                      {"qt.qpa.plugin", "could not load"}}))
            << "explicit release: " << explicitRelease;
        // The handler before it is the toolkit's again.
        qCWarning(xcb, "after");
        // This category was held while the guard stood, so its immediate arrival shows that
        // messages are no longer kept back.
        EXPECT_EQ(received.back(), (std::pair<std::string, std::string>{"qt.qpa.xcb", "after"}));
        // Installing a handler returns the one it replaces. This puts the original back for the
        // next round and checks that the guard had left Receive in place.
        EXPECT_EQ(qInstallMessageHandler(original), &Receive);
    }
}

}  // namespace
