#pragma once
#include "client/attendance/ClockTransReadClient.h"
#include "client/attendance/TerminalFiles.h"
#include "client/session/GeneralSettings.h"
#include "tests/support/AppFolderFixture.h"

#include <QFile>

// A program folder of its own, the terminal folders made, general settings
// back to their defaults, and a reader with short waits.
class TerminalTest : public AppFolderTest {
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        prismara::GeneralSetup = prismara::TSetupDataRec_();
        reader = std::make_unique<prismara::TClockTransReadClient>();
        reader->SetWaits(0, 1500, 3000);
    }
    void TearDown() override
    {
        reader.reset();
        prismara::GeneralSetup = prismara::TSetupDataRec_();
        AppFolderTest::TearDown();
    }

    static QByteArray Read(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // An executable shell script in the program folder.
    QString Script(const QString& name, const QByteArray& body)
    {
        const QString path = folder() + name;
        Write(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return path;
    }

    std::unique_ptr<prismara::TClockTransReadClient> reader;
};
