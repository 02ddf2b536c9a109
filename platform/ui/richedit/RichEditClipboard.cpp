// The rich-edit control's clipboard over the toolkit's.
#include "platform/ui/richedit/RichEditClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/base/CodePage.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/richedit/RichEditMessages.h"

namespace ui::richedit {

namespace {

const char* kRtfMime = "text/rtf";

QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

}  // namespace

// The clipboard's own registration, so that the control and the documents
// that offer rich text agree on its number.
UINT RtfClipboardFormat() { return RegisterClipboardFormat(CF_RTF); }

bool PutClipboardText(const std::u16string& text, const std::string& rtf) {
  QClipboard* board = Board();
  if (!board) return false;
  auto* data = new QMimeData;
  data->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  data->setData(kRtfMime, QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
  board->setMimeData(data);
  return true;
}

bool GetClipboardForm(UINT format, std::string* bytes) {
  QClipboard* board = Board();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  if (!data) return false;
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    if (!data->hasText()) return false;
    const std::string utf8 = data->text().toStdString();
    *bytes = format == CF_TEXT ? Utf8ToCodePage(utf8, CP_ACP) : utf8;
    return true;
  }
  if (format == RtfClipboardFormat() && data->hasFormat(kRtfMime)) {
    const QByteArray rtf = data->data(kRtfMime);
    bytes->assign(rtf.constData(), static_cast<std::size_t>(rtf.size()));
    return true;
  }
  return false;
}

bool HasClipboardForm(UINT format) {
  std::string ignored;
  return GetClipboardForm(format, &ignored);
}

}  // namespace ui::richedit
