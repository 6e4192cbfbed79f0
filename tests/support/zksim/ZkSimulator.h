#pragma once
// A ZK attendance terminal on 127.0.0.1: TCP and UDP on one port number, a
// scripted user list and attendance log, an optional comm key, the
// large-data path for logs above a size, log clearing, and one-shot faults
// (no reply, bad checksum, error answer, connection cut mid-transfer).
// It runs on its own thread, so a test may call a blocking client directly.

#include "platform/terminals/zk/ZkProtocol.h"

#include <QMutex>
#include <QString>
#include <QVector>
#include <memory>

class QThread;

namespace prismara::zksim {

using terminals::zk::ZkTime;

struct Punch {
    QString userId;
    ZkTime time;
    quint8 verifyMode = 1;
    quint8 inOutMode = 0;
};

enum class Fault { None, NoReply, BadChecksum, ErrorAnswer, CutMidTransfer };

class SimServer;

class ZkSimulator {
public:
    ZkSimulator();
    ~ZkSimulator();
    ZkSimulator(const ZkSimulator&) = delete;
    ZkSimulator& operator=(const ZkSimulator&) = delete;

    quint16 port() const { return m_port; }

    void setCommKey(quint32 key);
    void setRecordSize(int bytes);        // 40 (text ids, default), 16 or 8
    void setSmallDataLimit(int bytes);    // larger logs go the large-data path (default 1024)
    void addUser(const QString& userId, const QString& name);
    void addPunch(const Punch& punch);
    void setPunches(QVector<Punch> punches);
    QVector<Punch> punches() const;
    // The next time `command` arrives, answer with the fault instead (once).
    void failNext(Fault fault, quint16 command);

    // Stops listening on TCP, as older terminals that answer on UDP only.
    void closeTcp();

    int clearCount() const;     // how often the log was cleared
    bool keypadEnabled() const; // false between disable and enable
    int sessions() const;       // connect requests answered

    struct State;

private:
    std::unique_ptr<State> m_state;
    QThread* m_thread = nullptr;
    SimServer* m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace prismara::zksim
