// The drawing members of passes and line styles, in a file of their own: the programs that only
// read and write pen files (velmora-cli's front) then link neither the renderer nor Qt Gui.
#include "penfile/linepass.h"
#include "penfile/linestyle.h"
#include "penfile/renderer.h"

void CLinePass::Draw(CDC* dc, int x0, int x1, int y, CPenCache& cache, COLORREF userColor, int userWidth) const
{
    DrawPass(*this, dc, x0, x1, y, cache, userColor, userWidth);
}

void CLineStyle::Draw(CDC* dc, int x0, int x1, int y, COLORREF userColor, int userWidth) const
{
    if (!dc)
        return;
    CPenCache cache;
    for (const auto& pass : *this)
        DrawPass(*pass, dc, x0, x1, y, cache, userColor, userWidth);
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(BLACK_BRUSH);
}
