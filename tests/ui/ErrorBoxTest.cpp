// The error box's rules that need no window: its text's full stop, and the
// application's title it has.

#include "ui/ErrorBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs two string functions over tables of input and expected output, with no window: one puts a
// full stop after a message, the other makes a title from an executable's path. Each check prints
// its input, so a failing row can be told from the others.
TEST(ErrorBoxText, FullStopAfterACharacterAboveTheFullStop)
{
    struct Case {
        std::string message;
        std::string shown;
    };
    // The last byte decides: "7" (0x37) and "/" (0x2F) lie above "." (0x2E) and get a full stop,
    // ")" and the space lie below and do not. The last byte of "é", 0xA9, must count as above, not
    // as a negative char.
    const Case cases[] = {
        {"Stream write error", "Stream write error."},
        {"Unable to insert a line", "Unable to insert a line."},
        {"Cannot create file \"/x/y\". No such file or directory",
         "Cannot create file \"/x/y\". No such file or directory."},
        {"ends in digit 7", "ends in digit 7."},
        {"path /", "path /."},
        {"a:", "a:."},
        {"a=", "a=."},
        {"ends in space ", "ends in space "},
        {"closed)", "closed)"},
        {"loud!", "loud!"},
        {"done.", "done."},
        {"comma,", "comma,"},
        {"minus-", "minus-"},
        {"quote\"", "quote\""},
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::withFullStop(c.message), c.shown) << c.message;
    }
}

TEST(ApplicationTitle, FileNameCutAtItsFirstDotRestInLowerCase)
{
    struct Case {
        std::string executable;
        std::string title;
    };
    // Folders go before the cut, so the dot in "/a.b/" does not count.
    const Case cases[] = {
        {"/usr/bin/tavrenne", "tavrenne"},
        {"/opt/Tools/HashTest.exe", "Hashtest"},
        {"TAVRENNE", "Tavrenne"},
        {"/a.b/my.tool.bin", "my"},
        {"/x/.hidden", ""},
        {"relative/Name", "Name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::titleFromExecutable(c.executable), c.title) << c.executable;
    }
}

}  // namespace
