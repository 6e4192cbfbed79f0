// PrismaraPrinterServer: the card system's server program.
#include "server/app/ServerProgram.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    prismara::ChooseHeadlessPlatform();
    int code = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("PrismaraPrinterServer"));
        code = prismara::RunServerProgram();
    }
    // Everything has been closed in order by now. The data module is a
    // function-local static whose connection would be destroyed after this
    // thread's per-thread connection table is gone; skip the static
    // destructors rather than run it against freed memory.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
