#pragma once

// Registers the icons, cursors and manual compiled into the program (defined with them in res/).
void VelmoraInitResources();
