// Anchor so the check library is never empty.
int velmoraCheckAnchor = 0;
