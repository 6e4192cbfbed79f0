// The default card design of a table through its one server call, on both
// engines: after any sequence of changes each table has exactly one default,
// other tables are untouched, and only the design right may change it.
#include "tests/client/session/ClientOfMethodServer.h"
#include "framework/core/UserInfo.h"
#include "platform/rpc/RpcError.h"
#include "platform/rpc/Value.h"
#include "server/core/DataModule.h"
#include "server/security/BoundSql.h"

#include "client/carddesign/DesignStore.h"
#include "client/carddesign/designer/CardDesignForm2.h"
#include "client/session/ClientFiles.h"
#include "client/session/DataModule.h"
#include "client/session/RemoteData.h"
#include "client/session/WorkWindows.h"
#include "framework/ui/SilentAbort.h"
#include "platform/dataset/ClientDataSet.h"

#include <QSqlQuery>
#include <QTableWidget>

namespace prismara::testing {
namespace {

QString UserText(int id, bool designRight, bool editData)
{
    TzSecUserInfo u;
    u.User_id = id;
    u.Parent_id = 3;
    u.User_name = QStringLiteral("user%1").arg(id);
    u.Create_Edit_Report = designRight;
    u.Edit_Data = u.TAdd_Data = u.Delete_Data = editData;
    return UserInfoToText(u);
}

class DefaultDesign : public ClientOfMethodServer {
protected:
    void SetUp() override
    {
        ClientOfMethodServer::SetUp();
        sql(QStringLiteral(
            "CREATE TABLE Cards (AutoNo integer NOT NULL PRIMARY KEY, Name varchar(50));"
            "INSERT INTO Table_List (Table_id, Table_Name) VALUES (2, 'Cards');"
            "INSERT INTO secUsers (User_id, Parent_id, User_name, Features, Op_Table) VALUES (3, 0, 'Staff', 0, 0);"
            "INSERT INTO Table_Reports (Table_id, Rep_ID, Report_Name, ISDefualtRep) VALUES (2, 1, 'a', 1);"
            "INSERT INTO Table_Reports (Table_id, Rep_ID, Report_Name, ISDefualtRep) VALUES (2, 2, 'b', 0);"
            "INSERT INTO Table_Reports (Table_id, Rep_ID, Report_Name, ISDefualtRep) VALUES (2, 3, 'c', 0);"
            "INSERT INTO Table_Reports (Table_id, Rep_ID, Report_Name, ISDefualtRep) VALUES (4, 1, 'x', 0);"
            "INSERT INTO Table_Reports (Table_id, Rep_ID, Report_Name, ISDefualtRep) VALUES (4, 2, 'y', 1);"));
    }

    // "table:rep=flag,..." for every design row.
    QString defaults()
    {
        QString text;
        OnWorkerThread([&] {
            QSqlQuery q = RunBound(DM().Conn, QStringLiteral("SELECT Table_id, Rep_ID, ISDefualtRep FROM "
                                                             "Table_Reports ORDER BY Table_id, Rep_ID"));
            while (q.next())
                text += QStringLiteral("%1:%2=%3,").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        });
        return text;
    }
};

TEST_P(DefaultDesign, EverySequenceLeavesExactlyOneDefaultPerTable)
{
    loginAs(UserText(30, true, true));
    struct Step {
        int rep;
        bool accepted;
        const char* after;
    };
    const Step steps[] = {
        {2, true, "2:1=0,2:2=1,2:3=0,4:1=0,4:2=1,"},
        {2, true, "2:1=0,2:2=1,2:3=0,4:1=0,4:2=1,"},   // again: unchanged
        {3, true, "2:1=0,2:2=0,2:3=1,4:1=0,4:2=1,"},
        {1, true, "2:1=1,2:2=0,2:3=0,4:1=0,4:2=1,"},
        {99, false, "2:1=1,2:2=0,2:3=0,4:1=0,4:2=1,"},  // no such design: nothing cleared
        {0, false, "2:1=1,2:2=0,2:3=0,4:1=0,4:2=1,"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(admin_->SetDefaultDesign(2, step.rep), step.accepted) << step.rep;
        if (!step.accepted) {
            EXPECT_FALSE(admin_->ErrorMessage().isEmpty());
        }
        EXPECT_EQ(defaults(), QString::fromLatin1(step.after)) << step.rep;
    }
}

TEST_P(DefaultDesign, NeedsTheDesignRightAndNotTheTableRights)
{
    const QString before = defaults();
    // Data rights alone: refused, nothing changed.
    loginAs(UserText(31, false, true));
    EXPECT_THROW(admin_->SetDefaultDesign(2, 3), rpc::RpcError);
    EXPECT_EQ(defaults(), before);
    // The design right without any data right is enough.
    loginAs(UserText(32, true, false));
    EXPECT_TRUE(admin_->SetDefaultDesign(2, 3)) << admin_->ErrorMessage().toStdString();
    EXPECT_EQ(defaults(), QStringLiteral("2:1=0,2:2=0,2:3=1,4:1=0,4:2=1,"));
}

// Every path a client has to a design row, taken by a user who may edit
// card-holder data but not designs: each is refused and nothing changes.
TEST_P(DefaultDesign, DataRightsAloneChangeNoDesignByAnyPath)
{
    actAs(ParseUserInfo(UserText(33, false, true)));
    const QString before = defaults();
    QString names;
    OnWorkerThread([&] {
        QSqlQuery q = RunBound(DM().Conn, QStringLiteral("SELECT Report_Name FROM Table_Reports ORDER BY 1"));
        while (q.next())
            names += q.value(0).toString();
    });

    // The design rows through their provider.
    dataset::ClientDataSet rows;
    OpenRemoteDataSet(rows, kDesignRowsProvider, DesignRowsSql(2), true);
    ASSERT_TRUE(rows.isActive()) << boxes_.join(u'|').toStdString();
    rows.edit();
    rows.setValue(QStringLiteral("Report_Name"), QStringLiteral("changed"));
    rows.setValue(QStringLiteral("ISDefualtRep"), 1);
    rows.post();
    EXPECT_ANY_THROW(ApplyRemoteDelta(rows, kDesignRowsProvider));
    // A script, a record delete, the default call.
    bool ran = false;
    try {
        ran = ExecRemoteSQL(QStringLiteral("Update Table_Reports Set ISDefualtRep=1"));
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(ran);
    bool deleted = false;
    try {
        deleted = MethodAdminClient().DeleteRecord(QStringLiteral("Table_Reports"), QStringLiteral("Rep_ID=1"));
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(deleted);
    EXPECT_ANY_THROW(MethodAdminClient().SetDefaultDesign(2, 2));
    // The designer itself: no window, and its commands refuse.
    ShowCardDesigner();
    EXPECT_EQ(FindWorkWindow(QStringLiteral("CardDesigner")), nullptr);
    {
        TCardDesignForm2 form;
        form.LoadTableDesigns(2, QStringLiteral("Cards"));
        EXPECT_THROW(form.AddDesignClick(), EAbortSilent);
        EXPECT_THROW(form.SaveDesignClick(), EAbortSilent);
        EXPECT_THROW(form.DeleteDesignClick(), EAbortSilent);
        EXPECT_THROW(form.CopyDesignTo(2, QStringLiteral("Cards")), EAbortSilent);
    }
    // A client that believes it has the design right: the server still refuses the copy.
    CurrentUser.Create_Edit_Report = true;
    {
        TCardDesignForm2 form;
        ASSERT_TRUE(form.LoadTableDesigns(2, QStringLiteral("Cards")));
        const int rowsBefore = form.designList()->rowCount();
        boxes_.clear();
        EXPECT_EQ(form.CopyDesignTo(2, QStringLiteral("Cards")), 0);
        EXPECT_EQ(boxes_.size(), 1);
        EXPECT_EQ(form.designList()->rowCount(), rowsBefore);
    }

    EXPECT_EQ(defaults(), before);
    QString namesAfter;
    OnWorkerThread([&] {
        QSqlQuery q = RunBound(DM().Conn, QStringLiteral("SELECT Report_Name FROM Table_Reports ORDER BY 1"));
        while (q.next())
            namesAfter += q.value(0).toString();
    });
    EXPECT_EQ(namesAfter, names);
}

INSTANTIATE_TEST_SUITE_P(Engines, DefaultDesign, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         EngineParamName);

} // namespace
} // namespace prismara::testing
