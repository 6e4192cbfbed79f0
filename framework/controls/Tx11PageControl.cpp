/*
 * Keeps the tabs of a QTabWidget in step with a list of sheets. The link runs both ways: a sheet
 * knows its control through m_pageControl, and the control lists its sheets in m_pages. Changes to
 * a sheet's caption or visibility reach the tab through syncTab, and setPageControl is the way in
 * and out. Either side may be destroyed first, so both destructors cut the link.
 */
#include "framework/controls/Tx11PageControl.h"

#include "framework/controls/FontMap.h"

namespace prismara {

// ---- Tx11TabSheet

Tx11TabSheet::Tx11TabSheet(QWidget* parent) : QWidget(parent)
{
    setFont(MappedFont("Microsoft Sans Serif", 8));
    Tx11Bilingual::Access access;
    access.setCaption = [this](const QString& text) { setCaption(text); };
    m_bi = new Tx11Bilingual(this, access);
}

Tx11TabSheet::~Tx11TabSheet()
{
    // Without this, m_pages would keep a dangling pointer to the sheet.
    if (m_pageControl)
        m_pageControl->removeSheet(this);
}

void Tx11TabSheet::setCaption(const QString& caption)
{
    // captionChanged is sent only for a real change.
    if (m_caption == caption)
        return;
    m_caption = caption;
    if (m_pageControl)
        m_pageControl->syncTab(this);
    emit captionChanged(caption);
}

void Tx11TabSheet::setTabVisible(bool visible)
{
    m_tabVisible = visible;
    if (m_pageControl)
        m_pageControl->syncTab(this);
}

void Tx11TabSheet::setPageControl(Tx11PageControl* control)
{
    if (m_pageControl == control)
        return;
    // Leaving the old control first keeps a sheet from being listed in two controls.
    if (m_pageControl)
        m_pageControl->removeSheet(this);
    // Set before insertSheet, because a caption change during the insertion finds its tab through
    // this pointer.
    m_pageControl = control;
    if (control)
        control->insertSheet(this);
}

// Counts sheets with hidden tabs too; -1 without a control.
int Tx11TabSheet::PageIndex() const
{
    return m_pageControl ? int(m_pageControl->m_pages.indexOf(const_cast<Tx11TabSheet*>(this)))
                         : -1;
}

// ---- Tx11PageControl

Tx11PageControl::Tx11PageControl(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this](int) { UpdateActivePage(); });
}

Tx11PageControl::~Tx11PageControl()
{
    // Child widgets are deleted later, in the base destructors; a sheet that still pointed here
    // would then call removeSheet on a control already torn down.
    for (Tx11TabSheet* sheet : m_pages)
        sheet->m_pageControl = nullptr;
}

Tx11TabSheet* Tx11PageControl::addSheet(const QString& arabic, const QString& english)
{
    auto* sheet = new Tx11TabSheet;
    sheet->setCaptions(arabic, english);
    sheet->setPageControl(this);
    return sheet;
}

void Tx11PageControl::insertSheet(Tx11TabSheet* sheet)
{
    m_pages.append(sheet);
    addTab(sheet, sheet->Caption());
    syncTab(sheet);
    // A sheet added to an Arabic form must show its Arabic caption at once.
    sheet->bilingual().applyDirection();
}

void Tx11PageControl::removeSheet(Tx11TabSheet* sheet)
{
    const int tab = indexOf(sheet);
    // removeTab does not delete the sheet.
    if (tab >= 0)
        removeTab(tab);
    m_pages.removeAll(sheet);
}

void Tx11PageControl::syncTab(Tx11TabSheet* sheet)
{
    const int tab = indexOf(sheet);
    if (tab < 0)
        return;
    setTabText(tab, sheet->Caption());
    setTabVisible(tab, sheet->TabVisible());
}

Tx11TabSheet* Tx11PageControl::ActivePage() const
{
    return qobject_cast<Tx11TabSheet*>(currentWidget());
}

void Tx11PageControl::setActivePage(Tx11TabSheet* page)
{
    if (page && !m_pages.contains(page))
        return;
    if (page)
        setCurrentWidget(page);
    else
        setCurrentIndex(-1);
}

int Tx11PageControl::ActivePageIndex() const
{
    // With no current sheet, indexOf looks for nullptr and gives -1.
    return int(m_pages.indexOf(ActivePage()));
}

void Tx11PageControl::setActivePageIndex(int index)
{
    // value() gives nullptr for an index out of range, so that acts like setActivePage(nullptr).
    setActivePage(m_pages.value(index));
}

void Tx11PageControl::UpdateActivePage()
{
    // QTabWidget keeps the page of the current tab; nothing more to do than
    // make sure a hidden tab never stays current.
    const int tab = currentIndex();
    if (tab >= 0 && !isTabVisible(tab)) {
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i)) {
                // This emits currentChanged and so enters UpdateActivePage again; the nested call
                // finds a visible tab and stops. If no tab is visible, the current one is left
                // alone.
                setCurrentIndex(i);
                return;
            }
    }
}

} // namespace prismara
