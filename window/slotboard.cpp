#include "slotboard.h"

#include "board/boardmodel.h"
#include "desktop/controls.h"
#include "desktop/qtcolour.h"
#include "runtime/contrast.h"
#include "runtime/conversions.h"
#include "services/services.h"
#include "slotreport.h"

#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace {

// A colour none of the slot's paints uses, so that the sign is not read as a status.
const QColor SignColour(0x1f, 0x4f, 0xb0);

constexpr int SignWidth = 14;
constexpr int SignHeight = 20;
constexpr int SignGap = 3;
// The failing sign is a disc the size of a lamp's at a glance: wider than a busy mark, filling
// the gap between the lamp frame and the number box.
constexpr int FailDiameter = 20;
constexpr int FailGap = 2;

QString cssOf(rt::Colour rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')); }

// The failing sign's disc: the signs' blue where it stands out from the background by 3:1 or
// more, else black or white, whichever stands out more; the "!" in whichever stands out on it.
void paintFailSign(QLabel* sign, const QColor& background)
{
    const rt::Colour back = rt::fromQColor(background);
    const rt::Colour blue = rt::fromQColor(SignColour);
    const rt::Colour disc = rt::contrastRatio(blue, back) >= 3.0 ? blue : rt::clearestOn(back);
    const QString style
        = QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: %3px; }")
              .arg(cssOf(disc), cssOf(rt::clearestOn(disc)))
              .arg(FailDiameter / 2);
    // Every failure refreshes the slot; the style is only made anew when the background changed.
    if (sign->styleSheet() != style)
        sign->setStyleSheet(style);
}

// A sign of the board, hidden; left is where it begins, centred on the number box's height.
QLabel* makeSign(
    QWidget* client, const QString& glyph, const QString& name, const QRect& box, int left)
{
    auto* sign = new QLabel(glyph, client);
    sign->setObjectName(name);
    QFont font = sign->font();
    font.setPixelSize(16);
    font.setBold(true);
    sign->setFont(font);
    QPalette palette = sign->palette();
    palette.setColor(QPalette::WindowText, SignColour);
    sign->setPalette(palette);
    sign->setAlignment(Qt::AlignCenter);
    sign->setGeometry(left, box.top() + (box.height() - SignHeight) / 2, SignWidth, SignHeight);
    sign->hide();
    return sign;
}

}  // namespace

SlotBoard::SlotBoard(
    QWidget* client, const BoardModel& board, const std::array<SlotControls, 8>& panels)
    : QObject(client)
    , m_client(client)
    , m_board(board)
    , m_slots(panels)
{
    for (int n = 1; n <= 8; ++n) {
        const SlotControls& c = controls(n);
        const QRect box = c.number->geometry();
        const auto i = static_cast<std::size_t>(n - 1);
        // In the free space right of the number box.
        m_signs[i] = makeSign(client, QStringLiteral("?"), QStringLiteral("stampSign%1").arg(n),
            box, box.right() + SignGap);
        m_signs[i]->setAccessibleName(QStringLiteral("Slot %1 timestamp not readable").arg(n));
        // In the free space between the lamp frame and the number box.
        m_failSigns[i] = makeSign(client, QStringLiteral("!"), QStringLiteral("failSign%1").arg(n),
            box, box.left() - FailGap - FailDiameter);
        m_failSigns[i]->setGeometry(box.left() - FailGap - FailDiameter,
            box.top() + (box.height() - FailDiameter) / 2, FailDiameter, FailDiameter);
        m_failSigns[i]->setAccessibleName(QStringLiteral("Slot %1 log cannot be read").arg(n));
    }
    connect(&board, &BoardModel::slotFactsChanged, this, [this](int n) {
        if (n >= 1 && n <= 8)
            refresh(n);
    });
    connect(&board, &BoardModel::slotTickedChanged, this, &SlotBoard::refresh);
    // The tooltips tell the limit, and the board's notice.
    const auto refreshAll = [this] {
        for (int n = 1; n <= 8; ++n)
            refresh(n);
    };
    connect(&board, &BoardModel::boardNoticeChanged, this, refreshAll);
    connect(&board, &BoardModel::limitChanged, this, refreshAll);
    client->installEventFilter(this);
    for (int n = 1; n <= 8; ++n)
        refresh(n);
}

// n runs from 1 to 8; at() throws std::out_of_range for anything else.
QString SlotBoard::text(int n) const { return m_texts.at(static_cast<std::size_t>(n - 1)); }

QLabel* SlotBoard::stampSign(int n) const { return m_signs.at(static_cast<std::size_t>(n - 1)); }

QLabel* SlotBoard::failSign(int n) const { return m_failSigns.at(static_cast<std::size_t>(n - 1)); }

void SlotBoard::refresh(int n)
{
    const SlotControls& c = controls(n);
    const BoardModel& board = m_board;
    const BoardSlot& slot = board.slot(n);
    SlotView view;
    view.slot = n;
    view.name = slot.name;
    view.log = slot.log;
    // Until its first assignment a slot keeps the start-up name and has no log.
    const bool startUpName = view.name.isEmpty()
        || view.name == QStringLiteral("Server ") + rt::str(static_cast<std::int32_t>(n));
    view.assigned = !(view.log.isEmpty() && startUpName);
    // Before its first assignment the number box shows the slot's own digit.
    view.entry = slot.entryText.isEmpty() ? n : board.slotEntry(n);
    view.ticked = slot.ticked;
    view.lamp = board.slotLamp(n);
    view.numberRed = board.slotMarked(n);
    view.facts = slot.facts;
    view.timeout = board.limit();
    view.now = rt::services().now();

    SlotReport report = slotReport(view);
    if (!board.boardNotice().isEmpty())
        report.text += QLatin1Char('\n') + board.boardNotice();
    m_texts[static_cast<std::size_t>(n - 1)] = report.text;
    const QString tip = Qt::convertFromPlainText(report.text, Qt::WhiteSpaceNormal);
    QLabel* sign = stampSign(n);
    QLabel* fail = failSign(n);
    for (QWidget* control : std::initializer_list<QWidget*> {
             c.name, c.number, c.redLamp, c.yellowLamp, c.greenLamp, sign, fail})
        control->setToolTip(tip);
    for (QWidget* control : std::initializer_list<QWidget*> {c.name, c.number, sign, fail})
        control->setAccessibleDescription(report.text);
    sign->setVisible(report.stampUnreadable);
    if (report.failing)
        paintFailSign(fail, m_client->palette().color(QPalette::Window));
    fail->setVisible(report.failing);
}

bool SlotBoard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || watched != m_client)
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    for (int n = 1; n <= 8; ++n) {
        const SlotControls& c = controls(n);
        for (rt::Shape* lamp : {c.redLamp, c.yellowLamp, c.greenLamp}) {
            if (lamp->geometry().contains(help->pos())) {
                QToolTip::showText(help->globalPos(), lamp->toolTip(), lamp);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
