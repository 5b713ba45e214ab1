#include "ui/HashTest.h"
#include "ui/TApplication.h"

int main(int argc, char* argv[])
{
    ui::TApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.Run();
}
