#pragma once

// PLACEHOLDER until the artwork lands. Gives an arrow button its stored up and down images and
// the diamond mask, straight into its owned bitmaps, as a control read from a form gets them.
class TKestGraphicButton;

enum class ArrowDirection { Up, Down, Left, Right };

void dressArrowButton(TKestGraphicButton &button, ArrowDirection direction);
