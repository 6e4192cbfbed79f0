#pragma once
#include <QFrame>
#include <QPointer>

#include <vector>

class QLabel;

namespace prismara {

class Tx11dbGrid;

// The strip under a data grid with one label per grid column; a column
// marked for a total shows the sum of its field over all records. The labels
// follow the columns' widths, order and horizontal scrolling.
class Tx11dbGridFooter : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool _Separtor READ _Separtor WRITE set_Separtor)
public:
    explicit Tx11dbGridFooter(QWidget* parent = nullptr);
    ~Tx11dbGridFooter() override;

    Tx11dbGrid* grid() const { return m_grid; }
    // Set by the grid's set_Footer.
    void setGrid(Tx11dbGrid* grid);

    // Vertical lines between the labels.
    bool _Separtor() const { return m_separator; }
    void set_Separtor(bool on);

    void BuildLabels();
    // Sums the total columns over the whole dataset (only while it is
    // browsing). Throws the dataset's error for a missing field.
    void ComputeTotals();
    // Places the labels under their columns.
    void AlignToGrid();
    void ClearLabels();

    int labelCount() const { return int(m_labels.size()); }
    QLabel* label(int index) const { return m_labels.at(size_t(index)); }
    QFrame* separator(int index) const { return m_separators.at(size_t(index)); }

private:
    QPointer<Tx11dbGrid> m_grid;
    std::vector<QLabel*> m_labels;
    std::vector<QFrame*> m_separators;
    bool m_separator = false;
};

} // namespace prismara
