// The new-map assistant's branch-form previews: for each of the eleven
// main-branch forms, a scratch map of a central theme and six main topics
// made from the Branches masters by the structure operations, drawn through
// an export page context.
#pragma once

#include <string>

class CMapObject;

// Texts are drawn with whatever fonts the building machine has; pictures
// that must be the same bytes everywhere show the shapes alone.
void HideTexts(CMapObject& object);

// The size of a preview and how many there are, in the order of the
// assistant's branch-form list (the map style's main-branch shape 0 to 10).
inline constexpr int kBranchFormPreviewWidth = 278;
inline constexpr int kBranchFormPreviewHeight = 127;
inline constexpr int kBranchFormCount = 11;

// Writes branchform_0.png to branchform_10.png into outputFolder from the
// built-in libraries in libraryFolder (the built "ZuduDaze"). False, with a
// message on standard error, when the masters cannot be read or a picture
// cannot be made or written.
bool WriteBranchFormPreviews(const std::string& libraryFolder, const std::string& outputFolder);
