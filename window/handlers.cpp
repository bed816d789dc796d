/*
 * Connects the window's buttons, scroll bars and menu actions to member functions, with each call
 * passing through one wrapper. The wrapper drops signals while the window loads, and turns a
 * runtime or standard exception into a message followed by the end of the model. The controls and
 * actions must exist before they are bound.
 */
#include "services/services.h"
#include "vessik_lumbra.h"

#include <QAction>
#include <QScopedValueRollback>

#include <exception>

// Calls can nest: a Stop click handled while Start's cycle pumps events raises the depth from 1 to
// 2, and leaving restores 1.
template <typename Handler>
void Vessik_Lumbra_::runHandler(Handler&& handler)
{
    if (m_loading)
        return;
    // Counted, so that closing the window knows whether a handler is under way.
    const QScopedValueRollback depth(m_handlerDepth, m_handlerDepth + 1);
    // Nothing may unwind into Qt's event loop: a failure no handler takes ends the program.
    try {
        handler();
    } catch (const rt::RuntimeError& error) {
        rt::services().messageBox(error.message(), QString());
        m_model.end(1);
    } catch (const std::exception& error) {
        rt::services().messageBox(QString::fromLocal8Bit(error.what()), QString());
        m_model.end(1);
    }
}

void Vessik_Lumbra_::bindHandlers()
{
    auto bind = [this](auto* sender, auto signal, void (Vessik_Lumbra_::*handler)()) {
        connect(sender, signal, this,
            [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(m_start, &QPushButton::clicked, &Vessik_Lumbra_::startClicked);
    bind(m_stop, &QPushButton::clicked, &Vessik_Lumbra_::stopClicked);
    bind(m_quit, &QPushButton::clicked, &Vessik_Lumbra_::quitClicked);
    bind(m_modify, &QPushButton::clicked, &Vessik_Lumbra_::modifyClicked);
    // Each connection captures its own n by value, so slot 3's bar calls slotBarMoved(3).
    for (int n = 1; n <= 8; ++n)
        connect(slotControls(n).bar, &rt::VScrollBar::change, this,
            [this, n] { runHandler([this, n] { slotBarMoved(n); }); });
    bind(m_browserBar, &rt::VScrollBar::change, &Vessik_Lumbra_::browserMoved);
    bind(m_fileQuit, &QAction::triggered, &Vessik_Lumbra_::fileQuitChosen);
    bind(m_about, &QAction::triggered, &Vessik_Lumbra_::aboutChosen);
    bind(m_helpIndex, &QAction::triggered, &Vessik_Lumbra_::helpIndexChosen);
}
