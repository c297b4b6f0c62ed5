#pragma once
// Positions on the presentation path seen from the document: where the document says the path
// starts, and the writing of a presenter note into the viewer's run-time path and into both paths
// of the document (the presented path and the editor's path), kept in step.

#include <string>

#include "engine/document/Model.h"
#include "engine/viewer/session/PathPosition.h"

namespace lorimo::viewer {

struct ZPath;

// The position of the step, or action (its index + 1), whose start-point token is the document's
// start point; (0, 0) when none is set or found.
PathPosition GetDocumentStartPosition(const tinyldom2::Lorimo& document);

namespace PresentEditingUtils {

// Writes the note as the narrative of the step (action 0) or of its action n - 1, in the run-time
// path and in the document. A position outside the run-time path (WARN), or outside either
// document path or with an editor path of unknown kind (ERROR), is refused with false and
// nothing changes. A document without an editor path has only its presented path written.
bool SetPresenterNote(const PathPosition& position, const std::string& note, tinyldom2::Lorimo& document, ZPath& path);

}  // namespace PresentEditingUtils

}  // namespace lorimo::viewer
