#pragma once

class TKestGraphicButton;

enum class ArrowDirection { Up, Down, Left, Right };

// Gives an arrow button its artwork the way a stored form does: the up and down images of its
// direction and the diamond mask go straight into the button's own bitmaps, with no mouse-over
// image and no window command. The setters are not used, so the button keeps the size it was
// placed with and takes its diamond shape at its first paint. Call it before the button is
// first shown.
void dressArrowButton(TKestGraphicButton &button, ArrowDirection direction);
