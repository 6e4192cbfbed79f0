#pragma once
// Rights of one program function, read from the connection's permission table.
#include "framework/older/Tx60AdoConnection.h"
#include "framework/older/Tx60Security.h"

#include <QPointer>

namespace prismara {

class Tx60AdoSecurity : public Tx60Security {
    Q_OBJECT
    Q_PROPERTY(prismara::Tx60AdoConnection* Connection READ Connection WRITE setConnection)

public:
    // Every right is denied until LoadRights finds the user's permission row.
    explicit Tx60AdoSecurity(QObject* owner = nullptr);
    ~Tx60AdoSecurity() override;

    Tx60AdoConnection* Connection() const { return connection_; }
    // Stores the connection and registers with it (its functions table gets
    // this function on the next connect). Cleared when the connection goes.
    void setConnection(Tx60AdoConnection* connection);

    // Reads the permission row of (userId, Func_id): the row's first column
    // is the user, the second the function; the add, edit and delete flags
    // are the columns whose names hold "add", "edit" and "del". A missing
    // row, column or connection leaves the right denied. True when the row
    // was found.
    bool LoadRights(const QVariant& userId);

private:
    QPointer<Tx60AdoConnection> connection_;
};

} // namespace prismara
