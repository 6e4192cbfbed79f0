#pragma once
// The framework's form behaviour for a window built in code, in one call:
// its Tx11Form with the two captions and the options (placement kept in the
// INI file, centring, the unsaved-data guard), the theme applied just before
// it first opens, and the interface language.
#include "framework/ui/Tx11Form.h"

namespace prismara {

// Call at the end of the form's constructor, once its widgets exist.
// BeforeOpen restyles the form (ApplyFormStyle, buttons kept); afterOpen,
// when given, runs after that.
Tx11Form* AttachStyledForm(QWidget* form, const QString& captionA, const QString& captionE, TxFormOptions options,
                           TxFormOpenCloseEvent afterOpen = {});

} // namespace prismara
