#include "arrowartwork.h"

#include "kestgraphicbutton.h"

void dressArrowButton(TKestGraphicButton &, ArrowDirection) { }
