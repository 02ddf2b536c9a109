// Fuzz target: the file-name list that compound documents carry, loaded
// from arbitrary bytes. A count or a name the data cannot hold must fail
// before anything is allocated, and a list that loads stores and loads back
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/shell/CPlexarApp.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

namespace {

CPlexarApp& App() {
  static CPlexarApp* app = new CPlexarApp;
  return *app;
}

std::vector<CString> Names(const CStringList& list) {
  std::vector<CString> names;
  for (POSITION position = list.GetHeadPosition(); position != nullptr;) names.push_back(list.GetNext(position));
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  CPlexarApp& app = App();
  CStringList& list = app.m_TemplateInfo.libraries;
  list.RemoveAll();
  std::vector<BYTE> input(data, data + size);
  bool loaded = true;
  {
    CMemFile file(input.data(), static_cast<UINT>(input.size()));
    CArchive ar(&file, CArchive::load);
    try {
      app.SerializeFileList(ar);
    } catch (CArchiveException&) {
      loaded = false;
    }
  }
  // Every name took at least its length byte.
  if (static_cast<std::size_t>(list.GetCount()) > size) std::abort();
  if (!loaded) return 0;

  const std::vector<CString> first = Names(list);
  CMemFile stored;
  {
    CArchive ar(&stored, CArchive::store);
    app.SerializeFileList(ar);
    ar.Close();
  }
  list.RemoveAll();
  stored.SeekToBegin();
  {
    CArchive ar(&stored, CArchive::load);
    app.SerializeFileList(ar);
  }
  if (Names(list) != first) std::abort();
  list.RemoveAll();
  return 0;
}
