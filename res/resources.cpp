#include <QtCore/qglobal.h>

// The resources live in a static library: nothing would pull their registration in without a
// call from the program.
void VelmoraInitResources()
{
    Q_INIT_RESOURCE(velmora);
}
