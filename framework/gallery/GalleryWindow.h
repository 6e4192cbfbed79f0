#pragma once
#include <QWidget>

namespace prismara {

class Tx11MemoryDataSource;
class Tx11PageControl;

// The gallery: every framework control on one window, with a button that
// switches the language at run time and one that reports an error.
class GalleryWindow : public QWidget {
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget* parent = nullptr);
    Tx11PageControl* pages() const { return m_pages; }
    void switchLanguage();

private:
    QWidget* buildEntryPage();
    QWidget* buildDataPage();
    void reportSampleError();
    void updateTitle();

    Tx11PageControl* m_pages = nullptr;
    Tx11MemoryDataSource* m_people = nullptr;
    Tx11MemoryDataSource* m_units = nullptr;
};

} // namespace prismara
