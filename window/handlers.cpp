#include "runtime/services.h"
#include "vessik_lumbra.h"

#include <QAction>
#include <QScopedValueRollback>

#include <exception>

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
        endProgram(1);
    } catch (const std::exception& error) {
        rt::services().messageBox(QString::fromLocal8Bit(error.what()), QString());
        endProgram(1);
    }
}

void Vessik_Lumbra_::bindHandlers()
{
    auto bind = [this](auto* sender, auto signal, void (Vessik_Lumbra_::*handler)()) {
        connect(sender, signal, this,
            [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(Start, &QPushButton::clicked, &Vessik_Lumbra_::Start_Click);
    bind(StopProg, &QPushButton::clicked, &Vessik_Lumbra_::StopProg_Click);
    bind(Quit, &QPushButton::clicked, &Vessik_Lumbra_::Quit_Click);
    bind(Command1, &QPushButton::clicked, &Vessik_Lumbra_::Command1_Click);
    bind(VScroll1, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll1_Change);
    bind(VScroll2, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll2_Change);
    bind(VScroll3, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll3_Change);
    bind(VScroll4, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll4_Change);
    bind(VScroll5, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll5_Change);
    bind(VScroll6, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll6_Change);
    bind(VScroll7, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll7_Change);
    bind(VScroll8, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll8_Change);
    bind(VScroll9, &rt::VScrollBar::change, &Vessik_Lumbra_::VScroll9_Change);
    bind(Filemnuqt, &QAction::triggered, &Vessik_Lumbra_::Filemnuqt_Click);
    bind(HelpmnuAbt, &QAction::triggered, &Vessik_Lumbra_::HelpmnuAbt_Click);
    bind(HelpmnuNdx, &QAction::triggered, &Vessik_Lumbra_::HelpmnuNdx_Click);
}
