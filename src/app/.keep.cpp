// Anchor so the window library is never empty.
int velmoraWindowsAnchor = 0;
