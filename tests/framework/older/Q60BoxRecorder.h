/*
 * Swaps the box presenter for one that stores each box and returns a fixed answer, then puts the
 * previous presenter back on destruction.
 */
#pragma once
// Records the older set's boxes during a test and answers questions.
#include "framework/older/Q60Boxes.h"

#include <QList>

namespace prismara::test {

class Q60BoxRecorder {
public:
    explicit Q60BoxRecorder(bool answer = false) : answer_(answer)
    {
        previous_ = SetQ60BoxPresenter([this](const Q60Box& box) {
            boxes.append(box);
            return answer_;
        });
    }
    ~Q60BoxRecorder() { SetQ60BoxPresenter(previous_); }
    // The installed lambda holds this, so a copy would restore the presenter twice while the
    // lambda still pointed at the first object.
    Q60BoxRecorder(const Q60BoxRecorder&) = delete;
    Q60BoxRecorder& operator=(const Q60BoxRecorder&) = delete;

    void answer(bool yes) { answer_ = yes; }
    QStringList texts() const
    {
        QStringList out;
        for (const Q60Box& b : boxes) out.append(b.text);
        return out;
    }

    QList<Q60Box> boxes;

private:
    bool answer_;
    Q60BoxPresenter previous_;
};

} // namespace prismara::test
