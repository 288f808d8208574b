// Anchor so the resource library is never empty.
int velmoraResourcesAnchor = 0;
