#pragma once
// Qt's own texts (file, print and save dialogs, the work area's window
// menu, standard buttons) in the program's language: Debian's Qt
// translations, loaded when the program runs in Arabic.

namespace prismara {

// Installs Qt's Arabic translations when arabic, removes them otherwise.
// Answers whether Arabic ones are now in use (false when none are installed).
bool UseQtTranslations(bool arabic);

} // namespace prismara
