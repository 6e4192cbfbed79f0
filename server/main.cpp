// PrismaraPrinterServer: the card system's server program.
#include "server/app/ServerProgram.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // This has to come before QApplication, which loads its platform plugin while it is being
    // constructed.
    prismara::ChooseHeadlessPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PrismaraPrinterServer"));
    return prismara::RunServerProgram();
}
