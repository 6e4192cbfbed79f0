#pragma once
// A ZK attendance terminal on 127.0.0.1: TCP and UDP on one port number, a
// scripted user table and attendance log in each record layout the devices
// use (8, 16, 40 and 49-byte records; 72 and 28-byte users), an optional
// comm key, the large-data path for logs above a size, log clearing, and
// faults (no reply, bad checksum, error answer, connection cut). Its bytes
// come from its own encoder (SimWire), never from the client's.
// It runs on its own thread, so a test may call a blocking client directly.

#include "platform/terminals/zk/ZkProtocol.h" // ZkTime and the command numbers only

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

// CutMidTransfer sends half of the answer, then ends the TCP connection (or,
// over UDP, sends half of the datagrams); Cut carries the command out, then
// ends the connection without an answer (over UDP: no answer).
enum class Fault { None, NoReply, BadChecksum, ErrorAnswer, CutMidTransfer, Cut };

class SimServer;

class ZkSimulator {
public:
    ZkSimulator();
    ~ZkSimulator();
    ZkSimulator(const ZkSimulator&) = delete;
    ZkSimulator& operator=(const ZkSimulator&) = delete;

    quint16 port() const { return m_port; }

    void setCommKey(quint32 key);
    void setRecordSize(int bytes);        // 40 (text ids, default), 49, 16 or 8
    void setUserRecordSize(int bytes);    // 72 (text ids, default) or 28
    void setSmallDataLimit(int bytes);    // larger logs go the large-data path (default 1024)
    // Tables up to the small-data limit come as prepare, data, acknowledge
    // instead of one data answer.
    void setPrepareSmallData(bool on);
    // Over UDP, parts of a log come from another port of the terminal.
    void setUdpDataFromOtherPort(bool on);
    // Users get internal numbers 1, 2, ... in the order added; punches of an
    // id not added make a user of their own.
    void addUser(const QString& userId, const QString& name);
    void addPunch(const Punch& punch);
    void setPunches(QVector<Punch> punches);
    QVector<Punch> punches() const;
    // The next `times` times `command` arrives, answer with the fault instead
    // (faults for different commands wait side by side).
    void failNext(Fault fault, quint16 command, int times = 1);

    // Stops listening on TCP, as older terminals that answer on UDP only.
    void closeTcp();

    int clearCount() const;     // how often the log was cleared
    bool keypadEnabled() const; // false between disable and enable
    int sessions() const;       // connect requests answered
    int requests(quint16 command) const; // how often `command` arrived

    struct State;

private:
    std::unique_ptr<State> m_state;
    QThread* m_thread = nullptr;
    SimServer* m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace prismara::zksim
