#pragma once

class Vessik_Lumbra_;

// Presses Start once the event loop runs, that is as soon as the window shows, so a board
// started without anyone at the desk watches at once. Start's click handler runs as a click
// would run it; a Start that is disabled by then is not pressed. Slots that watch no log are
// unticked first, as the operator would untick them: nobody is there to answer the failure
// limit's message that a ticked slot without a log reaches after five minutes.
void startWhenShown(Vessik_Lumbra_& window);
