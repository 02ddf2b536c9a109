// Helpers of the application's openers.
#include "app/shell/OpenerSupport.h"

#include <vector>

#include "app/controls/CFileDialogWithPreview.h"
#include "app/controls/MapBuilderView.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "platform/base/Paths.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CWinApp.h"
#include "document/LoadText.h"
#include "resources/resource.h"

namespace opener {

CString CurrentFolder() {
  // Asked with no buffer, the call returns the size it needs; the extra byte keeps the buffer from
  // being empty even when that call fails and returns 0.
  std::vector<char> buffer(GetCurrentDirectory(0, nullptr) + 1, '\0');
  const DWORD length = GetCurrentDirectory(static_cast<DWORD>(buffer.size()), buffer.data());
  // On success the length leaves out the closing zero. A length that does not fit means the folder
  // grew longer between the two calls, and the result is then empty, as on failure.
  return length > 0 && length < buffer.size() ? CString(buffer.data()) : CString();
}

int PictureKind(const CString& extension, bool withVsd) {
  struct Kind {
    const char* extension;
    int kind;
  };
  static const Kind kinds[] = {{"BMP", 1}, {"JPG", 4}, {"GIF", 4}, {"WMF", 2},  {"EMF", 3},  {"PCT", 5},
                               {"PNG", 9}, {"TIF", 8}, {"TIFF", 8}, {"TGA", 10}, {"VSD", 6}};
  for (const Kind& each : kinds) {
    // The comparison is exact, so "png" gives 0 and "PNG" gives 9. "VSD" gives 6 with withVsd and
    // 0 without.
    if (extension == each.extension) return each.kind != 6 || withVsd ? each.kind : 0;
  }
  return 0;
}

CString UpperExtension(LPCTSTR path) {
  CString extension = PathExtension(path);
  // Drops the full stop, so ".png" ends up as "PNG", the form PictureKind compares with.
  if (!extension.IsEmpty()) extension = extension.Mid(1);
  extension.MakeUpper();
  return extension;
}

CDocTemplate* FirstTemplate(CWinApp& app) {
  POSITION position = app.GetFirstDocTemplatePosition();
  return position != nullptr ? app.GetNextDocTemplate(position) : nullptr;
}

IMapBuilderView* MapViewOf(CPlexarDoc* document) {
  if (document == nullptr) return nullptr;
  IDocMapView* view = document->GetActiveMapView();
  if (view == nullptr) view = document->GetFirstMapView();
  // The result is also null when the view found is not a map builder view.
  return dynamic_cast<IMapBuilderView*>(view);
}

CString AllPictureFilterPairs() {
  return PictureFilterPairs({PictureFilter::Bmp, PictureFilter::Jpg, PictureFilter::Gif, PictureFilter::Wmf, PictureFilter::Emf, PictureFilter::Pct, PictureFilter::Png, PictureFilter::Tif, PictureFilter::Tga});
}

}  // namespace opener
