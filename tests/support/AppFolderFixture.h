#pragma once
#include "framework/core/AppPaths.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points the program folder at a fresh temporary folder for one test.
class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        prismara::SetAppFolderForTesting(m_dir.path());
    }
    void TearDown() override { prismara::SetAppFolderForTesting(QString()); }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};
