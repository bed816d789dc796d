#pragma once

namespace rt {
class CheckBox;
class Shape;
class TextBox;
class VScrollBar;
}  // namespace rt

// The controls of one slot panel, as the window builds them from its table of places: the name
// box (Text1 to Text8), the number box (Text9 to Text16), the check box (Check1 to Check8), the
// scroll bar (VScroll1 to VScroll8), the busy mark (Shape2 to Shape9) and the three lamps.
struct SlotControls
{
    rt::TextBox* name = nullptr;
    rt::TextBox* number = nullptr;
    rt::CheckBox* check = nullptr;
    rt::VScrollBar* bar = nullptr;
    rt::Shape* busy = nullptr;
    rt::Shape* redLamp = nullptr;
    rt::Shape* yellowLamp = nullptr;
    rt::Shape* greenLamp = nullptr;
};
