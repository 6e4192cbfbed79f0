#pragma once
// A new database of the test's engine with one group and three users whose
// passwords are in the older letter-pair form (cheap to check).
#include "framework/core/LetterPairs.h"
#include "server/datasource/ConnectionSettings.h"
#include "server/schema/CreationScripts.h"
#include "server/security/AuditKeys.h"
#include "server/security/LoginThrottle.h"
#include "tests/support/pg/ConnectionFixture.h"

namespace prismara::testing {

class SecurityFixture : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        SetLoginDelayLimits({0, 0});
        ResetLoginThrottle();
        // Each test's database is new: the audit key sequences start afresh.
        ResetAuditKeys();
        run(GetCreationScript(isPostgres() ? EnginePostgres : EngineSqliteFile));
        // Group 3 "Admins" (all rights), admin 7 "ali", clerk 8 "sara" (no
        // administration rights), user 9 "omar" in empty-rights group 4.
        run(QStringLiteral(
                "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features, Op_Table) VALUES "
                "(3, 0, 'Admins', NULL, 4095, 4095), (7, 3, 'ali', '%1', 4095, 4095), "
                "(8, 3, 'sara', '%2', 0, 8), (4, 0, 'Clerks', NULL, 2, 96), (9, 4, 'omar', '%2', 0, 0)")
                .arg(EncodeLetterPairs(QStringLiteral("Pass1")), EncodeLetterPairs(QStringLiteral("sesame"))));
    }
    void TearDown() override
    {
        SetLoginDelayLimits({});
        ResetLoginThrottle();
        ConnectionFixture::TearDown();
    }
    QVariant value(const QString& table, const QString& field, const QString& where)
    {
        return conn_->GetValue(table, field, where);
    }
    int count(const QString& table, const QString& where = QStringLiteral("1=1"))
    {
        return conn_->GetCount(table, where);
    }
};

} // namespace prismara::testing
