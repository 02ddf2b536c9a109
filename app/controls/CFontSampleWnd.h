// The small window beside an open font list that shows the highlighted
// face: its name and a few letters drawn in the font itself.
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"

struct CFontItem;

class CFontSampleWnd : public CWnd {
 public:
  CFontSampleWnd();
  ~CFontSampleWnd() override;

  // A hidden bordered popup of no size, owned by the combo.
  BOOL Create(CWnd* owner);

  // Shows the entry's sample with its top-left corner at the screen point
  // (x, y), sized to the text; nothing without a record. A face that is
  // not installed shows the "not installed" text in a small system font.
  void ShowSample(int x, int y, const CString& face, const CFontItem* item);

  const CString& GetFaceName() const { return m_faceName; }
  BYTE GetCharSet() const { return m_charSet; }
  const CString& GetSampleText() const { return m_sampleText; }

  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_font;
  CString m_faceName;
  BYTE m_charSet = 0;
  CString m_sampleText;
  // The window shows the "not installed" text, whatever face is kept.
  bool m_showsMissing = false;
};
