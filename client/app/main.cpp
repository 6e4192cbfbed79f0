// PrismaraPrinterClient: the operators' program.
#include "client/app/ClientMainForm.h"
#include "client/app/QtTranslations.h"
#include "client/app/StartUp.h"
#include "client/session/DataModule.h"
#include "client/session/ProductInfo.h"
#include "framework/core/AppPaths.h"
#include "framework/ui/Messages.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    prismara::InitAppPaths();
    prismara::KeepTempFilesPerProcess();   // several clients may share one program folder
    prismara::InstallMessageBoxErrorReporter();
    const bool arabic = prismara::IniSaysArabic();
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    prismara::UseQtTranslations(arabic);
    QApplication::setApplicationDisplayName(prismara::ProductTitle());
    // From here EndProgram makes exec() return instead of calling HardExit, so the connection is
    // still closed below.
    prismara::SetProgramEnder([] { QCoreApplication::exit(0); });

    // Declared after app, so it is destroyed before it: widgets must not outlive the QApplication.
    // The form is still alive while CloseConnection runs, since it goes only when main returns.
    std::unique_ptr<prismara::TClientMainForm> mainForm;
    try {
        mainForm = std::make_unique<prismara::TClientMainForm>();
        mainForm->show();
    } catch (...) {
    }
    const int code = app.exec();
    prismara::client::DM().CloseConnection();
    return code;
}
