#pragma once
// The calls the readers make of the terminal makers' libraries and controls,
// one interface per kind. The makers ship them for Windows only, so on this
// platform no real backend exists: the factories in VendorBackends answer
// none and the kinds report NotAvailableText(). Tests use the scripted
// doubles (ScriptedVendors.h).

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace prismara::terminals {

// Hand readers (rsidll32): every answer as the library gives it.
class IHandPunchDll {
public:
    virtual ~IHandPunchDll() = default;
    virtual int rsiInstallChannel(int port) = 0; // a channel; 0 is failure
    virtual int rsiOpenDirectChannel(int channel, int baud) = 0;
    virtual int rsiSetModemInitString(int channel, const QString& init) = 0;
    virtual int rsiOpenModemChannel(int channel, int baud, const QString& phone, int flag) = 0;
    virtual void rsiStartupWsock() = 0;
    virtual void rsiSetPings(int pings) = 0;
    virtual int rsiInitWsock(const QByteArray& address, int port) = 0; // a channel; 0 is failure
    virtual int rsiSetHandReader(int channel, int address, QByteArray& info) = 0;
    // Fills element (at least 17 bytes); 0 when an element was delivered.
    virtual int rsiGetDataLogElement(int channel, QByteArray& element, int flag) = 0;
    virtual void rsiCloseChannel(int channel) = 0;
};

// iGuard terminals (iguard.dll).
class IIGuardDll {
public:
    virtual ~IIGuardDll() = default;
    virtual bool Initialize() = 0;
    virtual QString GetVersion(const QString& address) = 0; // empty: no answer
    virtual bool Login(const QString& address, const QString& user, const QString& password) = 0;
    virtual bool Export(const QString& address, const QString& fileName) = 0;
    virtual void PurgeAccessLog(const QString& address) = 0;
    virtual void Exit() = 0;
};

// VP-II S terminals (VPCTRL_S.dll). The library reports by messages to a
// window; here the reader asks for the next one.
class IVpDll {
public:
    virtual ~IVpDll() = default;
    virtual int OpenComPort(const QString& folder, int port, int speed, int flag) = 0; // 3 on success
    virtual int NextMessage(int timeoutMs) = 0; // 0 when none arrived in time
    virtual QByteArray GetEventData() = 0;      // the event record (at least 22 bytes)
    virtual void NextProcess() = 0;
    virtual void CloseComPort() = 0;
    virtual int GetExitCode() = 0; // 1 once closing has finished
};

// Amano terminals (the maker's communication control). Operations complete
// when Status() answers "ok" (or an error text).
class IAmanoControl {
public:
    virtual ~IAmanoControl() = default;
    virtual void SetNetPort(int port) = 0;
    virtual void SetOverTime(int value) = 0;
    virtual void SetLPath(const QString& folder) = 0;
    virtual void Connect(const QString& address, const QString& configuration) = 0;
    virtual void FetchFile(const QString& localFile, const QString& terminalFile) = 0;
    virtual void SendFile(const QString& localFile, const QString& terminalFile) = 0;
    virtual void DeleteFile(const QString& terminalFile) = 0;
    virtual QString DecodeLine(const QString& line) = 0;
    virtual void Disconnect() = 0;
    virtual QString Status() = 0;
};

// Where each kind gets its library. A factory that answers nullptr means the
// kind is not available on this platform.
struct VendorBackends {
    std::function<std::unique_ptr<IHandPunchDll>()> handPunch;
    std::function<std::unique_ptr<IIGuardDll>()> iGuard;
    std::function<std::unique_ptr<IVpDll>()> vp;
    std::function<std::unique_ptr<IAmanoControl>()> amano;
};

// The backends of this platform: none of the makers' libraries exists here.
VendorBackends PlatformVendorBackends();

} // namespace prismara::terminals
