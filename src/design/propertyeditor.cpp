/*
 * Holds one shared editor pointer, null until set, never deleted here.
 */
#include "design/propertyeditor.h"

namespace {
IPropertyEditor* g_editor = nullptr;
}

void SetPropertyEditor(IPropertyEditor* editor) { g_editor = editor; }
IPropertyEditor* GetPropertyEditor() { return g_editor; }
