#pragma once

#include <functional>
#include <string>

#include "check/checkfindings.h"

class CLineStyle;
class CPenDocument;

// The file-wide structure check. With results it reports: the findings of every pass, in order of
// line style and pass. Without results it repairs every pass and removes the passes that draw
// nothing or have no objects; the pass that moves into their place is checked next.
// beforeStyle runs before each line style is checked (the editor closes its design window there).
// The passes are edited in place: run it inside a gesture of the document to make a step of it.
void CheckAllLineStyles(CPenDocument& doc, CCheckResults* results,
                        const std::function<void(CLineStyle&)>& beforeStyle = {});

// The pen list's Check Structure: the report, then the repairs if confirm(reportText) agrees.
// The report text holds one line per finding, each ending in CR LF. Repaired answers an OK, even
// when nothing could be repaired (the editor makes a step of it all the same). When nothing is
// found confirm is not asked; the caller shows that the structure has no errors.
enum class CheckOutcome { NoFindings, Cancelled, Repaired };
CheckOutcome CheckDocumentStructure(CPenDocument& doc, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void(CLineStyle&)>& beforeStyle = {});
