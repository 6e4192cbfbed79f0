/*
 * Creates a form's Tx11Form and gives it captions, options and the before-open hook before calling
 * Loaded and SetLanguage, so both work on a complete setup.
 */
#include "framework/skin/StyledForm.h"

#include "framework/skin/Restyle.h"

#include <QApplication>

namespace prismara {

Tx11Form* AttachStyledForm(QWidget* form, const QString& captionA, const QString& captionE, TxFormOptions options,
                           TxFormOpenCloseEvent afterOpen)
{
    auto* fx = new Tx11Form(form);
    fx->SetCaption_a(captionA);
    fx->SetCaption_e(captionE);
    fx->SetOptions(options);
    fx->SetBeforeOpen([afterOpen = std::move(afterOpen)](QWidget* shown, bool& cancel) {
        ApplyFormStyle(shown, false);
        // Runs after the restyling, so the caller's changes are not overwritten by it.
        if (afterOpen)
            afterOpen(shown, cancel);
    });
    fx->Loaded();
    fx->SetLanguage(QApplication::layoutDirection());
    return fx;
}

} // namespace prismara
