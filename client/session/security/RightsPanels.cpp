/*
 * Builds one check box per entry of the Rights() table, in an administration or a table
 * permissions panel, and converts between the boxes and the two integer masks of an account.
 * boxes_ runs parallel to Rights(), so the same index finds a right's flag, name and box. The
 * conversion itself is left to RightsFromMasks and RightsToMasks, with a TzSecUserInfo in between.
 */
#include "client/session/security/RightsPanels.h"

#include "client/session/security/SecurityRules.h"
#include "framework/controls/Tx11CheckBoxes.h"
#include "framework/core/UserInfo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace prismara {

TRightsPanels::TRightsPanels(bool withClearUserLog, QWidget* parent)
    : QWidget(parent), withClearUserLog_(withClearUserLog)
{
    auto* admin = new Tx11GroupBox(this);
    admin->setObjectName(QStringLiteral("PanelAdministration"));
    admin->setCaptions(QStringLiteral("الإدارة"), QStringLiteral("Administration"));
    auto* tables = new Tx11GroupBox(this);
    tables->setObjectName(QStringLiteral("PanelTablePermissions"));
    tables->setCaptions(QStringLiteral("صلاحيات الجداول"), QStringLiteral("Table Permissions"));
    auto* adminLayout = new QVBoxLayout(admin);
    auto* tablesLayout = new QVBoxLayout(tables);
    for (int i = 0; i < kRightCount; ++i) {
        const RightInfo& r = Rights()[i];
        // The skipped right leaves its slot without a box but keeps its index, which is why the
        // other methods test each slot first.
        if (!withClearUserLog && r.flag == &TzSecUserInfo::ClearUserLog)
            continue;
        auto* box = new Tx11CheckBox(r.administration ? admin : tables);
        box->setObjectName(QLatin1String(r.name));
        box->setCaptions(QString::fromUtf8(r.arabic), QString::fromUtf8(r.english));
        (r.administration ? adminLayout : tablesLayout)->addWidget(box);
        boxes_[i] = box;
    }
    adminLayout->addStretch();
    tablesLayout->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(admin);
    layout->addWidget(tables);
}

void TRightsPanels::setMasks(int features, int opTable)
{
    TzSecUserInfo rights;
    RightsFromMasks(features, opTable, rights);
    for (int i = 0; i < kRightCount; ++i)
        if (boxes_[i])
            boxes_[i]->setChecked(rights.*(Rights()[i].flag));
}

void TRightsPanels::masks(int& features, int& opTable) const
{
    // Starts from a fresh TzSecUserInfo, so a right without a box keeps its default there,
    // whatever masks setMasks was given.
    TzSecUserInfo rights;
    for (int i = 0; i < kRightCount; ++i)
        if (boxes_[i])
            rights.*(Rights()[i].flag) = boxes_[i]->isChecked();
    RightsToMasks(rights, features, opTable);
}

Tx11CheckBox* TRightsPanels::box(const QString& flagName) const
{
    for (int i = 0; i < kRightCount; ++i)
        if (boxes_[i] && flagName == QLatin1String(Rights()[i].name))
            return boxes_[i];
    // Reached for an unknown name and also for the right that was left out, so callers must expect
    // null.
    return nullptr;
}

void TRightsPanels::setEditable(bool on)
{
    for (Tx11CheckBox* b : boxes_)
        if (b)
            b->setEnabled(on);
}

} // namespace prismara
