// Fuzz target: link texts from received documents through kind detection,
// tips, outline addresses and image-map attributes, and texts broken into
// lines at a width from the input. Nothing may crash or hang, no address
// may carry a script scheme, and no attribute value may hold a raw quote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CGdiOutputDevice.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/mapobject/WrappedText.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Character widths 0..7 by byte value, so that some characters take no
// room at all; counts the lines it draws.
struct ByteWidthDevice : CGdiOutputDevice {
  CSize GetTextExtent(const CString& text) override {
    int width = 0;
    for (unsigned char c : text.Str()) width += c % 8;
    return CSize(width, 10);
  }
  BOOL TextOut(int, int, const CString&) override {
    ++lines;
    return TRUE;
  }
  int lines = 0;
};

// HREF="…", TITLE="…" and ALT="…" in this order, each optional as the
// builder writes them, with no quote, < or > inside a value.
bool WellFormedAttributes(const std::string& text) {
  std::size_t at = 0;
  bool first = true;
  for (const char* name : {"HREF", "TITLE", "ALT"}) {
    const std::string open = std::string(first ? "" : " ") + name + "=\"";
    const std::string bare = std::string(name) + "=\"";
    std::size_t start;
    if (text.compare(at, open.size(), open) == 0) {
      start = at + open.size();
    } else if (first && text.compare(at, bare.size(), bare) == 0) {
      start = at + bare.size();
    } else {
      continue;
    }
    const std::size_t close = text.find('"', start);
    if (close == std::string::npos) return false;
    if (text.substr(start, close - start).find_first_of("<>") != std::string::npos) return false;
    at = close + 1;
    first = false;
  }
  return at == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  const int kind = static_cast<int>(data[0] % 7) - 1;
  const bool convert = (data[0] & 0x80) != 0;
  const int width = static_cast<std::int8_t>(data[1]) * 4;
  const CString text(reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2));

  KindsPage page;
  for (int i = 0; i < 3; ++i) {
    auto* extra = new CMapPage;
    extra->SetPageId(i);
    page.drawing.AddPage(extra);
  }
  page.context.SetOutputMode(data[0] & 1);
  auto* box = page.root.Add<TestBox>(1);
  box->SetHyperlinkFromText(text, kind);
  box->m_pHyperlink->m_PageId = data[1] % 4;
  box->m_pHyperlink->m_OpenAtPage = data[1] & 1;
  box->m_pHyperlink->m_PageName = text;
  box->SetExtra(&CMapObjectExtras::m_Description, text);
  box->SetExtra(&CMapObjectExtras::m_DblClickText, text);

  const CString address = box->GetHyperlinkAddress();
  if (!address.IsEmpty() && !IsSafeLinkAddress(address)) std::abort();
  box->GetHyperlinkTip();

  CHtmlExportOptions options;
  options.ConvertDocumentLinks = convert;
  options.PagePositions = {0, 2};
  options.FirstDocumentPagePositions = {0};
  options.Documents.push_back({text, {text, "B"}, CString(), nullptr});
  CString attributes;
  box->BuildAreaAttributes(attributes, "page", nullptr, options);
  if (!WellFormedAttributes(attributes.Str())) std::abort();

  ByteWidthDevice device;
  DrawWrappedText(text, &device, CPoint(0, 0), width, false);
  // Every line takes at least one character.
  if (device.lines > text.GetLength() + 1) std::abort();
  return 0;
}
