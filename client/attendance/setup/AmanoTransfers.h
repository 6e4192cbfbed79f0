#pragma once
// The setup's transfers with an Amano terminal through the maker's control:
// the employee list to the terminal, the finger templates both ways. Every
// wait for the control's status has a time limit; a failure ends the
// transfer with its reason and nothing reports success.

#include "client/attendance/setup/AmanoFiles.h"
#include "platform/terminals/vendors/VendorInterfaces.h"

#include <QString>
#include <functional>
#include <memory>

namespace prismara {

using AmanoFactory = std::function<std::unique_ptr<terminals::IAmanoControl>()>;

class TAmanoTransfer {
public:
    // `folder` is Clock-Data (created when missing).
    TAmanoTransfer(AmanoFactory factory, QString folder, int statusWaitMs = 60000, int pauseMs = 1500);

    // "Download to Amano": writes wdda.wts completely, then sends it.
    bool DownloadEmployeesToAmano(const QString& settingsText, const QList<amano::Employee>& employees);
    // "Fingers to Amano": wdda.wts and every *.s10 of the folder.
    bool SendFingersToAmano(const QString& settingsText);
    // "Fingers From Amano": the user file, each finger template it names,
    // then wdda.wts rewritten with finger flags and user values.
    bool GetFingersFromAmano(const QString& settingsText);

    QString LastError() const { return m_error; }
    // True when the last failure was the missing IP address (message 111).
    bool MissingAddress() const { return m_missingAddress; }
    QString Folder() const { return m_folder; }

private:
    bool connectTo(const QString& settingsText, terminals::IAmanoControl& control);
    bool waitStatus(terminals::IAmanoControl& control, bool errorEnds);
    bool fetch(terminals::IAmanoControl& control, const QString& terminalFile);
    bool upload(terminals::IAmanoControl& control, const QString& name);
    std::unique_ptr<terminals::IAmanoControl> newControl();
    bool fail(const QString& why);
    void pause() const;

    AmanoFactory m_factory;
    QString m_folder;
    int m_statusWaitMs;
    int m_pauseMs;
    QString m_error;
    bool m_missingAddress = false;
};

} // namespace prismara
