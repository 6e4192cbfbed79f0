#pragma once
// The method server of MethodServerFixture with the client program's own
// connection (client::DM(), the one its windows use) on it over TCP. Message
// boxes are collected in boxes_ instead of shown; the client's user is reset
// afterwards.
#include "framework/core/UserInfo.h"
#include "tests/client/session/MethodServerFixture.h"

#include <QStringList>

namespace prismara::testing {

class ClientOfMethodServer : public MethodServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The client's session on the server and its CurrentUser take this user.
    void actAs(const TzSecUserInfo& user);
    // The client's session on the server as user 1 with every right
    // (CurrentUser untouched).
    void serverSessionWithAllRights();

    QStringList boxes_;
};

} // namespace prismara::testing
