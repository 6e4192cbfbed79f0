#pragma once

// Whole-number kernel convolution and the table of preset kernels.

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace prismara::editor {

// Entries 0..48 hold the weights row by row (N x N packed into the first
// N * N entries); entry 49 is the divisor.
using KernelRecord = std::array<std::int32_t, 50>;
constexpr int kDivisorEntry = 49;

struct NamedKernel {
    QString name;
    KernelRecord record; // 7 x 7 weights, centred
};

// The 28 presets in their fixed order.
const std::vector<NamedKernel>& KernelTable();

// Thrown for a divisor of 0, before any pixel is written.
class KernelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Convolves R, G and B with the packed N x N kernel (N = 3, 5 or 7; any
// other size does nothing). Pixels closer than N / 2 to an edge keep their
// values; the others become opaque. A picture smaller than N x N is left
// as it is. Throws KernelError for a zero divisor.
void ConvolveKernel(QImage& image, const KernelRecord& kernel, int size);

// Applies the preset of the upper-case name ("BLUR", "BLURMORE",
// "SHARPEN", ...) as 7 x 7; an unknown name does nothing.
void ApplyNamedFilter(QImage& image, const QString& name);

// The kernel editor's 7 x 7 matrix, cell [row][column].
using KernelMatrix = std::array<std::array<int, 7>, 7>;

KernelMatrix MatrixOf(const KernelRecord& record);
// 7 when the outer ring holds a non-zero weight, 5 when the middle ring
// does, else 3.
int MatrixSize(const KernelMatrix& m);
// The centred size x size block packed row by row, with the divisor.
KernelRecord PackMatrix(const KernelMatrix& m, int size, int divisor);
// One eighth of a turn counter-clockwise: each ring moves along itself by
// its distance from the centre.
KernelMatrix RotateMatrix(const KernelMatrix& m);

} // namespace prismara::editor
