/*
 * Hands out shared mouse cursors by table index; the table is built once, on the first call, and
 * callers get references into it that stay valid.
 */
#include "editor/cursors.h"

#include <array>

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace {

QCursor DragCursor()
{
    const QPixmap image = QIcon(QStringLiteral(":/cursors/drag.svg")).pixmap(32, 32);
    if (image.isNull())
        return QCursor(Qt::DragMoveCursor);
    return QCursor(image, 4, 2);
}

} // namespace

const QCursor& TableCursor(int entry)
{
    // Built on first use: cursors need the application object.
    static const std::array<QCursor, CursorEntry::kCount> table = {
        QCursor(Qt::ArrowCursor),   QCursor(Qt::SizeVerCursor), QCursor(Qt::SizeVerCursor), QCursor(Qt::SizeHorCursor),
        QCursor(Qt::SizeHorCursor), QCursor(Qt::SizeAllCursor), DragCursor(),
    };
    // An index outside 0 to 6 falls back to entry 0, the arrow.
    return table[static_cast<std::size_t>(entry >= 0 && entry < CursorEntry::kCount ? entry : 0)];
}
