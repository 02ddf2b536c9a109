// What the assistant's central-theme page and the Change Central Theme
// Image chooser share: the topical sets (numbered libraries beside the
// program, then the user's own from "CUSTOM_LIBS"), the image grid, a
// picture taken from a set or a picture file, and its preview. The owner
// forwards its controls' commands (combo 1279, grid 1230, buttons 1017,
// 1018, 1019; preview 1231) to it.
#pragma once

#include <memory>
#include <vector>

#include "app/controls/CImageGridStatic.h"
#include "dialogs/CPicturePreview.h"
#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CFontMap;
class CMapObject;
class CPlexarDoc;
class CShapeLibrary;
class CWnd;

class CCentralThemePicker {
 public:
  // How the two owners differ. The page lists a set whose library does not
  // load and skips an added file that does not; the chooser leaves such a
  // set out (its stored path stays) and stops adding at the first failure.
  enum class Rules { Page, Chooser };

  explicit CCentralThemePicker(Rules rules);
  ~CCentralThemePicker();
  CCentralThemePicker(const CCentralThemePicker&) = delete;
  CCentralThemePicker& operator=(const CCentralThemePicker&) = delete;

  // Takes the owner's controls, loads the sets and selects the first.
  void Attach(CWnd* owner);
  // Writes the user's sets back (only when they were read) and lets go of
  // the controls; sets and picture stay for the owner's caller.
  void Detach();

  // The document whose font table takes the fonts of a chosen image; null
  // for none.
  CPlexarDoc* m_pDocument = nullptr;

  // Makes set index current and takes the grid's image from it; an index
  // of no set selects nothing and empties the grid.
  void SelectSet(int index);
  // The combo's choice changed.
  void OnSetChange();
  // Takes the grid's selected image of the current set as the picture,
  // unless it is the one taken already.
  void TakeImage();
  // "Add a library to the topical sets".
  void AddSets();
  // Removes the current set when it is one of the user's own.
  void RemoveCurrentSet();
  // "Select an image from another source".
  void PictureFromFile();

  // The picture kind of a file by its upper-cased extension: 1 BMP, 2 WMF,
  // 3 EMF, 4 JPEG and GIF, 8 TIFF, 9 PNG, 10 TARGA; 0 for any other.
  static int PictureKindOf(const CString& path);
  // The picture file dialog's filter.
  static CString PictureFilter();
  // Replaces the picture by one read from path of kind; on failure the
  // corruption message and no picture. Answers whether there is one.
  bool LoadPictureFile(const CString& path, int kind);
  // Redraws the preview bitmap of the picture and shows it.
  void RenderPreview();
  // A preview is made for fewer than this many pixels only.
  static constexpr long long kMaxPreviewPixels = 2000000;
  static bool PreviewFits(long long width, long long height) {
    return width > 0 && height > 0 && width * height < kMaxPreviewPixels;
  }
  // A new bitmap of the object drawn at scale 1 on white, or null when it
  // would be empty or too large; *size gets the computed size either way.
  static HBITMAP DrawPreviewBitmap(CMapObject& object, CSize* size);

  int GetSetCount() const { return static_cast<int>(m_Sets.size()); }
  int GetNumberedSetCount() const;
  bool IsCustomSet(int index) const;
  CShapeLibrary* GetSet(int index) const;
  int GetCurrentSet() const { return m_CurrentSet; }
  int GetChosenImage() const { return m_ChosenImage; }
  const std::vector<CString>& GetCustomPaths() const { return m_CustomPaths; }
  CMapObject* GetPicture() const { return m_pPicture.get(); }
  // Hands the picture to the caller, its fonts merged into the document
  // first when the chooser's rules put that off until now.
  CMapObject* TakePicture();
  // Takes picture (owned from now on) as the chosen one and previews it.
  void SetPicture(CMapObject* picture);
  HBITMAP GetPreviewBitmap() const { return m_PreviewBitmap; }

  CImageGridStatic m_Grid;
  CPicturePreview m_Preview;

 private:
  // One per combo entry: the library and, for a set of the user's, the
  // index of its stored path.
  struct Set {
    std::unique_ptr<CShapeLibrary> library;
    int customPath = -1;
  };

  void LoadSets();
  void MergePendingFonts();
  void ListSet(const CShapeLibrary& library);
  void ReplacePreviewBitmap(HBITMAP bitmap);

  Rules m_Rules;
  CWnd* m_pOwner = nullptr;
  std::vector<Set> m_Sets;
  std::vector<CString> m_CustomPaths;
  // Removed sets whose fonts the picture still needs.
  std::vector<std::unique_ptr<CShapeLibrary>> m_RetiredSets;
  int m_CurrentSet = -1;
  int m_ChosenImage = -1;
  std::unique_ptr<CMapObject> m_pPicture;
  // The font table of the set the picture came from while its fonts are
  // not merged yet: the chooser merges only what it hands over, so that a
  // Cancel leaves the document as it was.
  const CFontMap* m_pPendingFonts = nullptr;
  HBITMAP m_PreviewBitmap = nullptr;
  // The stored list is written back only by an owner that read it.
  bool m_SetsRead = false;
};
