#pragma once

#include "slotcontrols.h"

#include <QObject>
#include <QString>

#include <array>

class BoardModel;
class QLabel;

// Explains each slot where the operator looks: a tooltip on its name box, number box and lamps
// and an accessible description on its two boxes, rendered from the window's state and the
// slot's scan facts and what the slot shows; a small "?" right of the number box while the
// slot's last timestamp could not be read, and a "!" left of it while its log cannot be read.
// Follows scanFactsChanged() and the slot check boxes; moves no control.
class SlotBoard : public QObject
{
    Q_OBJECT

public:
    // Made once, with the window's client area and its slots' controls; the client owns it.
    SlotBoard(QWidget* client, const BoardModel& board, const std::array<SlotControls, 8>& panels);

    // What slot n's tooltips and descriptions now say, as plain text.
    QString text(int n) const;
    // The sign beside slot n's number box.
    QLabel* stampSign(int n) const;
    // The sign left of slot n's number box.
    QLabel* failSign(int n) const;
    // Renders slot n again.
    void refresh(int n);

protected:
    // Lamps let the mouse through to the client beneath, so their tooltips are shown from it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const SlotControls& controls(int n) const
    {
        return m_slots.at(static_cast<std::size_t>(n - 1));
    }

    QWidget* m_client;
    const BoardModel& m_board;
    std::array<SlotControls, 8> m_slots;
    std::array<QLabel*, 8> m_signs {};
    std::array<QLabel*, 8> m_failSigns {};
    std::array<QString, 8> m_texts;
};
