#pragma once
// What the end-to-end tests of the security window and the pickers share: a
// real server, the client's own connection to it, the message boxes caught
// as texts, and a way to act inside the next modal dialog.
#include "tests/support/server/ServerProcess.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace prismara::testing {

// The first column of the first row of a query on the server's SQLite file
// (0 when there is no row).
int QueryInt(const QString& databaseFile, const QString& sql);

class RealServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the client's connection (client::DM()) to the server.
    void connect();
    // Login_User and, on success, CurrentUser from the server.
    bool loginAs(const QString& name, const QString& password);
    void logout();
    QString dbFile() const { return server_->databaseFile(); }
    // Boxes shown since the last call, then forgotten.
    QStringList takeBoxes();

    QTemporaryDir dir_;
    std::unique_ptr<ServerProcess> server_;
    QStringList boxes_;
    bool answerYes_ = true;
};

// Runs work on the next modal dialog of class Dialog once the event loop
// runs (inside its exec()); a dialog still open afterwards is cancelled.
template <class Dialog>
void OnNextDialog(std::function<void(Dialog&)> work)
{
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog of the expected class";
            return;
        }
        work(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace prismara::testing
