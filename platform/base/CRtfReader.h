// CRtfReader: reads RTF from outside (the control's own streams, the
// clipboard, word processors) into a CRtfDocument, with every depth, length
// and count bounded so that damaged input ends cleanly.
#pragma once

#include <string_view>

#include "platform/base/CRtfDocument.h"

class CRtfReader {
 public:
  // Deeper nesting than any writer produces is taken as damage.
  static constexpr int kMaxGroupDepth = 256;
  // Longer control words are read whole but understood as none.
  static constexpr int kMaxWordLength = 32;
  // Font names beyond this are cut; faces hold 31 bytes anyway.
  static constexpr int kMaxFontNameLength = 255;

  // The page for \'xx bytes of fonts without a charset, until the input
  // names its own with \ansicpg.
  explicit CRtfReader(UINT defaultCodePage = CP_ACP);

  // True when the bytes begin as RTF does.
  static bool LooksLikeRtf(std::string_view bytes);

  // Reads the first group. Missing closing braces at the end are forgiven;
  // input that does not begin as RTF, or that nests deeper than
  // kMaxGroupDepth, gives false and an empty document. For the whole
  // document a final \par is its end mark and starts no paragraph.
  bool Read(std::string_view rtf, CRtfDocument& document, RtfScope scope = RtfScope::WholeDocument);

 private:
  UINT m_defaultCodePage;
};
