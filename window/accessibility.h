#pragma once

class Vessik_Lumbra_;

// Makes the window usable from the keyboard and by screen readers: Ctrl+Q runs File, Quit and
// F1 runs Help, Help Index; every control gets an accessible name (its caption or purpose, such
// as "Slot 3 red lamp"); each lamp and busy mark describes itself as on or off, and keeps doing
// so as it is painted; a frame of high contrast surrounds the control that has the focus.
void equipForKeyboardAndReaders(Vessik_Lumbra_& window);
