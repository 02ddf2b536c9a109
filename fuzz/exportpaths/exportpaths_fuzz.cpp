// Fuzz target: path, title and link-target texts through the export's path
// functions, the base path and title of a web-page export and the names of
// its pages and pictures. Nothing may crash, every part must be a part of
// its path, and no page or picture name may leave the output folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/page/ExportPaths.h"

namespace {

bool LeavesFolder(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name.find(':') != std::string::npos || name == "." || name == "..";
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  // Three texts separated by zero bytes: a target path, a document title
  // and a page number byte; the picture format is the first byte.
  std::string texts[2];
  std::size_t part = 0;
  int format = size > 0 ? data[0] % 4 : 0;
  int number = 1;
  for (std::size_t i = size > 0 ? 1 : 0; i < size; ++i) {
    if (data[i] == 0) {
      if (++part == 2) {
        number = i + 1 < size ? data[i + 1] % 200 : 1;
        break;
      }
      continue;
    }
    texts[part] += static_cast<char>(data[i]);
  }
  const CString path(texts[0]);
  const CString title(texts[1]);

  const CString file = GetPathFileName(path);
  Check(path.Right(file.GetLength()) == file);
  // A path's last part is whatever follows its last separator, ".." too;
  // only the names the export makes itself must stay in the folder.
  Check(file.Str().find_first_of("\\:/") == std::string::npos);
  const CString parent = GetParentPath(path);
  Check(parent.GetLength() <= path.GetLength());
  Check(GetPathTitle(path).GetLength() <= file.GetLength());
  Check(GetPathExtension(path).GetLength() <= file.GetLength());
  Check(GetPathRoot(path).GetLength() <= path.GetLength());
  Check(FindLastOfAny("\\:/", path) < path.GetLength());
  Check(PathHasColon(path) == (path.Find(':') >= 0));

  // The base path is cut in its file-name part only.
  const CString base = HtmlBaseOf(path);
  Check(path.Left(base.GetLength()) == base);
  Check(base.GetLength() >= parent.GetLength());

  // A linked document's pages are named after its file title: whatever
  // the title holds, the names stay in the output folder.
  const CString linkedTitle = GetPathTitle(title);
  const CString baseTitle = HtmlBaseOf(linkedTitle);
  for (const CString& name : {HtmlPageName(baseTitle, number), HtmlPictureName(baseTitle, number, format)})
    Check(!LeavesFolder(name.Str()));
  const CString encoded = PercentEncodeFileName(title);
  for (char c : encoded.Str()) Check(c != '"' && c != '<' && c != '>' && c != '&' && c != ' ' && c != '#');
  return 0;
}
