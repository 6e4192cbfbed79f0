#pragma once
// Rights operations shared by the user-security methods.
#include <QString>

namespace prismara {

class Tx11AdoConnection;

class TOperationSecurity {
public:
    explicit TOperationSecurity(Tx11AdoConnection& conn) : conn_(conn) {}

    QString ErrorText;

    // pFeatures becomes 0, then both masks of the user's row; without a row
    // pOp_Table keeps its value.
    void GetUserMainPerm(int pUser_Id, int& pFeatures, int& pOp_Table);
    // Every folder and document right of the destination user becomes the
    // source user's right for the same folder and document.
    bool CopyUserPermitions(int pSourceUser_ID, int pDestUser_ID);

private:
    Tx11AdoConnection& conn_;
};

} // namespace prismara
