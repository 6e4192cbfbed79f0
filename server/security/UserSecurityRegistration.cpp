/*
 * Publishes TUserSecurity to remote callers by name. The factory makes an object per session on
 * the shared connection of the data module, so the error text of one session is not seen by
 * another. Each method entry pairs a name and a list of parameter types with a lambda that unpacks
 * the call, runs the method and packs the result. A call that answers false may leave its reason
 * in the object, and the client fetches it with a separate call of ErrorMessage.
 */
#include "server/security/UserSecurity.h"

#include "platform/rpc/ServerRegistry.h"
#include "server/core/DataModule.h"

namespace prismara {

using rpc::Call;
using rpc::Value;
using rpc::Values;
using rpc::ValueType;

void RegisterUserSecurity(rpc::ServerRegistry& registry)
{
    // The type lists below describe the parameters by position, so each must agree in number and
    // order with the c.param indexes its lambda reads.
    constexpr ValueType Text = ValueType::Text;
    constexpr ValueType Int = ValueType::Int32;
    constexpr ValueType Bool = ValueType::Boolean;
    registry
        .addClass<TUserSecurity>(QStringLiteral("TUserSecurity"),
                                 [](rpc::Session& session) { return std::make_unique<TUserSecurity>(session, DM().Conn); })
        .method(QStringLiteral("ErrorMessage"), {},
                [](TUserSecurity& m, Call&) { return Values{Value::text(m.ErrorMessage())}; })
        .method(QStringLiteral("IsAccountValid"), {Text, Text},
                [](TUserSecurity& m, Call& c) {
                    // These texts are taken as plain, unlike those of Login_User, and are passed
                    // on without decoding.
                    return Values{Value::boolean(m.IsAccountValid(c.param(0).toText(), c.param(1).toText()))};
                })
        .method(QStringLiteral("IsUserNameValid"), {Int, Text},
                [](TUserSecurity& m, Call& c) {
                    return Values{Value::boolean(m.IsUserNameValid(c.param(0).toInt32(), c.param(1).toText()))};
                })
        .method(QStringLiteral("GetAccountInfo"), {Text},
                [](TUserSecurity& m, Call& c) { return Values{Value::text(m.GetAccountInfo(c.param(0).toText()))}; })
        .method(QStringLiteral("GetUserInfo"), {Int},
                [](TUserSecurity& m, Call& c) { return Values{Value::text(m.GetUserInfo(c.param(0).toInt32()))}; })
        .method(QStringLiteral("UpdateAccountInfo"), {Int, Text},
                [](TUserSecurity& m, Call& c) {
                    return Values{Value::boolean(m.UpdateAccountInfo(c.param(0).toInt32(), c.param(1).toText()))};
                })
        .method(QStringLiteral("CanDeleteUser"), {Int, Bool},
                [](TUserSecurity& m, Call& c) {
                    return Values{Value::boolean(m.CanDeleteUser(c.param(0).toInt32(), c.param(1).toBoolean()))};
                })
        .method(QStringLiteral("CLearUserLog"), {Int, Int, Int},
                [](TUserSecurity& m, Call& c) {
                    return Values{Value::boolean(
                        m.CLearUserLog(c.param(0).toInt32(), c.param(1).toInt32(), c.param(2).toInt32()))};
                })
        .method(QStringLiteral("Login_User"), {Text, Text},
                [](TUserSecurity& m, Call& c) {
                    // The texts are handed over still encoded; Login_User decodes them itself, so
                    // decoding here would do it twice.
                    return Values{Value::boolean(m.Login_User(c.param(0).toText(), c.param(1).toText()))};
                })
        // pFeatures and pOp_Table are var parameters: they come in and go back
        // as the two out values.
        .method(QStringLiteral("GetUserMainPerm"), {Int, Int, Int},
                [](TUserSecurity& m, Call& c) {
                    // The method takes references, so the incoming values are copied to locals
                    // first. Whatever it leaves untouched goes back as it came.
                    int features = c.param(1).toInt32();
                    int opTable = c.param(2).toInt32();
                    m.GetUserMainPerm(c.param(0).toInt32(), features, opTable);
                    // Features first, then Op_Table: the out values carry no names, so the caller
                    // tells them apart by this order.
                    return Values{Value::int32(features), Value::int32(opTable)};
                })
        .method(QStringLiteral("CopyUserPermitions"), {Int, Int},
                [](TUserSecurity& m, Call& c) {
                    return Values{Value::boolean(m.CopyUserPermitions(c.param(0).toInt32(), c.param(1).toInt32()))};
                })
        .method(QStringLiteral("OverrideChildrenPremissions"), {Int, Int, Int},
                [](TUserSecurity& m, Call& c) {
                    // Only the success flag goes back. When pFeatures is 0, the masks read from
                    // the group's row are not returned; GetUserMainPerm serves for that.
                    return Values{Value::boolean(m.OverrideChildrenPremissions(
                        c.param(0).toInt32(), c.param(1).toInt32(), c.param(2).toInt32()))};
                })
        .method(QStringLiteral("SetUserPassword"), {Int, Text, Text},
                [](TUserSecurity& m, Call& c) {
                    // Parameter 1 is the old password and 2 the new one, both still encoded. Both
                    // are Text, so the type list would not reveal a swap.
                    return Values{Value::boolean(
                        m.SetUserPassword(c.param(0).toInt32(), c.param(1).toText(), c.param(2).toText()))};
                })
        .method(QStringLiteral("AddUserWithPassword"), {Int, Int, Text, Int, Int, Text, Text, Bool, Int, Text},
                [](TUserSecurity& m, Call& c) {
                    // Of the four texts only the last, parameter 9, is an encoded password; the
                    // name (2), phone (5) and email (6) are plain. Parameter 7 says whether the
                    // account expires and 8 gives the date as a YYYYMMDD number.
                    return Values{Value::boolean(m.AddUserWithPassword(
                        c.param(0).toInt32(), c.param(1).toInt32(), c.param(2).toText(), c.param(3).toInt32(),
                        c.param(4).toInt32(), c.param(5).toText(), c.param(6).toText(), c.param(7).toBoolean(),
                        c.param(8).toInt32(), c.param(9).toText()))};
                });
}

} // namespace prismara
