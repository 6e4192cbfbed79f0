#pragma once
#include "framework/controls/Bilingual.h"

#include <QTabWidget>
#include <QVector>
#include <QPointer>

namespace prismara {

class Tx11PageControl;

// A page of a Tx11PageControl; its tab shows its caption, which follows the
// form's language like any bilingual caption.
class Tx11TabSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString _Caption_a READ Caption_a WRITE setCaption_a)
    Q_PROPERTY(QString _Caption_e READ Caption_e WRITE setCaption_e)
    Q_PROPERTY(QFont _Font_a READ Font_a WRITE setFont_a)
    Q_PROPERTY(QFont _Font_e READ Font_e WRITE setFont_e)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE setTabVisible)
public:
    explicit Tx11TabSheet(QWidget* parent = nullptr);
    // A deleted sheet leaves its page control.
    ~Tx11TabSheet() override;
    PRISMARA_BILINGUAL_MEMBERS(*m_bi)

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool TabVisible() const { return m_tabVisible; }
    void setTabVisible(bool visible);

    Tx11PageControl* PageControl() const { return m_pageControl; }
    // Adds the sheet to `control` (or takes it out, with nullptr).
    void setPageControl(Tx11PageControl* control);
    int PageIndex() const;

signals:
    void captionChanged(const QString& caption);

private:
    friend class Tx11PageControl;
    Tx11Bilingual* m_bi;
    QString m_caption;
    bool m_tabVisible = true;
    Tx11PageControl* m_pageControl = nullptr;
};

// Tabbed area whose tab texts follow the form's language. Pages whose
// TabVisible is false keep their place in the page list but have no tab.
class Tx11PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit Tx11PageControl(QWidget* parent = nullptr);
    ~Tx11PageControl() override;

    Tx11TabSheet* addSheet(const QString& arabic, const QString& english);
    int PageCount() const { return int(m_pages.size()); }
    Tx11TabSheet* Pages(int index) const { return m_pages.value(index); }

    Tx11TabSheet* ActivePage() const;
    // Only a page of this control (or nullptr) is taken; others change nothing.
    void setActivePage(Tx11TabSheet* page);
    int ActivePageIndex() const;
    void setActivePageIndex(int index);

    // Makes active the page of the current tab, or none.
    virtual void UpdateActivePage();

private:
    friend class Tx11TabSheet;
    void insertSheet(Tx11TabSheet* sheet);
    void removeSheet(Tx11TabSheet* sheet);
    void syncTab(Tx11TabSheet* sheet);
    QVector<Tx11TabSheet*> m_pages;
};

} // namespace prismara
