#pragma once

#include "penfile/documentchange.h"

class CDesignCanvas;

// Brings a design canvas up to passes that changed behind it (an undo or a redo): every layer
// whose pass bytes changed is decoded again, layers come and go with their passes, and the
// current layer and each layer's selection stay where they were (the selection by its place in
// the layer) when they still exist. change is the line style's Contents change.
void ReloadCanvas(CDesignCanvas& canvas, const CDocumentChange& change);
