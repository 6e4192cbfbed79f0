#pragma once
#include <functional>

class QLineEdit;

namespace prismara {

// In a folder or file field, Delete or Backspace empties it and Space
// opens its chooser.
void InstallChooserKeys(QLineEdit* edit, std::function<void()> chooser);

} // namespace prismara
