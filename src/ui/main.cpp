#include "ui/HashTest.h"
#include "ui/TApplication.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (!ui::TApplication::HasDisplay()) {
        std::fputs("tavrenne: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n",
                   stderr);
        return 1;
    }
    ui::TApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.Run();
}
