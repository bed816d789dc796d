#pragma once

class Vessik_Lumbra_;

// Presses Start once the event loop runs, that is as soon as the window shows, so a board
// started without anyone at the desk watches at once. Start's click handler runs as a click
// would run it; a Start that is disabled by then is not pressed.
void startWhenShown(Vessik_Lumbra_& window);
