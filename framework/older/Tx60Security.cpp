/*
 * Answers whether the user may add, delete or edit, from flags kept in the object. The three
 * questions differ only in their flag and texts and share Check, which can also tell the user
 * about a refusal.
 */
#include "framework/older/Tx60Security.h"

#include "framework/core/Language.h"
#include "framework/older/Q60.h"
#include "framework/ui/SilentAbort.h"

namespace prismara {

Tx60Security::Tx60Security(QObject* owner) : QObject(owner) {}

QString Tx60Security::About() const
{
    return QString::fromLatin1(kQ60About);
}

bool Tx60Security::Check(bool allowed, const QString& arabic, const QString& english) const
{
    // Only a refusal with ShowError on brings up the box. With ShowError off the same call is a
    // silent query; the result is the same either way.
    if (!allowed && ShowError)
        ShowErrorMsgPick(arabic, english, IsArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    return allowed;
}

bool Tx60Security::CanAdd() const
{
    return Check(MayAdd, QStringLiteral("عفواً ليس لديك صلاحية الإضافة."),
                 QStringLiteral("Sorry, you don't have Add permission."));
}

bool Tx60Security::CanDelete() const
{
    return Check(MayDelete, QStringLiteral("عفواً ليس لديك صلاحية الإلغاء."),
                 QStringLiteral("Sorry, you don't have Delete permission."));
}

bool Tx60Security::CanEdit() const
{
    return Check(MayEdit, QStringLiteral("عفواً ليس لديك صلاحية التعديل."),
                 QStringLiteral("Sorry, you don't have Edit permission."));
}

} // namespace prismara
