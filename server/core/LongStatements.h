#pragma once
// One user's long client statements share a few turns, so his endless
// queries take a few cores at most, not every one the machine has. A
// statement counts as long once it has run LongAfterMs; a user already
// holding all his turns has a statement that grows long stopped, and his
// next statements wait for a turn before they start. Short statements (a
// user's everyday opens and applies) never meet a turn.
#include <QString>
#include <functional>

namespace prismara {

struct LongStatementLimits {
    int perUser = 0;          // [Limits] LongStatementsPerUser (0: a quarter of the cores, at least 1)
    int longAfterMs = 1000;
};
// Read from the INI file's [Limits] section.
LongStatementLimits ReadLongStatementLimits();
void SetLongStatementLimits(const LongStatementLimits& limits);
int LongStatementsPerUser();  // the bound in force

// Looks at every running client statement; called a few times a second by
// the server's watch. Without it no statement counts as long.
void CheckLongStatements();

// The text a statement stopped for want of a turn fails with.
QString LongStatementStoppedText();

// The span of one client scope of `userId`, made before the scope begins:
// waits first (up to waitMs) while the user holds all his turns, and throws
// sql::SqlError when no turn came.
class LongStatementTurn {
public:
    LongStatementTurn(int userId, int waitMs);
    ~LongStatementTurn();
    LongStatementTurn(const LongStatementTurn&) = delete;
    LongStatementTurn& operator=(const LongStatementTurn&) = delete;

    // True when the watch stopped the statement for want of a turn.
    bool stopped() const;

    // While it lives, `stop` (which ends the scope's running statement from
    // another thread) is what the watch calls; it goes before the scope.
    class Armed {
    public:
        Armed(LongStatementTurn& turn, std::function<void()> stop);
        ~Armed();
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;

    private:
        LongStatementTurn& m_turn;
    };

    struct Entry;

private:
    Entry* m_entry;
};

} // namespace prismara
