// The system clipboard through the toolkit. Registered formats travel under
// their names in the toolkit's form for named clipboard formats, rich text
// as text/rtf and CF_TEXT as text; a format offered with delayed rendering
// is rendered only when a reader asks for it.
#include "platform/ui/framework/ole/OleClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <cstring>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/ui/framework/ole/COleDataSource.h"

namespace ole {

namespace {

const char* const kRtfMime = "text/rtf";
const char* const kTextMime = "text/plain";
const char* const kNamedPrefix = "application/x-qt-windows-mime;value=\"";

QClipboard* Board() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                 : nullptr;
}

CLIPFORMAT RtfFormat() { return static_cast<CLIPFORMAT>(RegisterClipboardFormat("Rich Text Format")); }

// The name another program finds the format under; empty for formats that
// mean something only inside this process (pictures by handle, object
// descriptors).
QString MimeOf(CLIPFORMAT format) {
  if (format == CF_TEXT) return kTextMime;
  if (format == RtfFormat()) return kRtfMime;
  if (format < CF_REGISTERED_FIRST) return QString();
  char name[256];
  if (GetClipboardFormatName(format, name, sizeof name) == 0) return QString();
  return QString(kNamedPrefix) + QString::fromLatin1(name) + "\"";
}

CLIPFORMAT FormatOf(const QString& mime) {
  if (mime == kTextMime) return CF_TEXT;
  if (mime == kRtfMime) return RtfFormat();
  if (!mime.startsWith(kNamedPrefix) || !mime.endsWith('"')) return 0;
  const QString name = mime.mid(static_cast<qsizetype>(std::strlen(kNamedPrefix)),
                                mime.size() - static_cast<qsizetype>(std::strlen(kNamedPrefix)) - 1);
  if (name.isEmpty()) return 0;
  return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name.toLatin1().constData()));
}

std::string BlockBytes(HGLOBAL block) {
  const SIZE_T size = GlobalSize(block);
  const void* data = GlobalLock(block);
  if (data == nullptr) return std::string();
  std::string bytes(static_cast<const char*>(data), size);
  GlobalUnlock(block);
  return bytes;
}

HGLOBAL NewBlock(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size());
  if (block == nullptr) return nullptr;
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// The clipboard's hold on a source: one reference, given back when the
// toolkit drops the data.
class SourceMimeData : public QMimeData {
 public:
  explicit SourceMimeData(COleDataSource* source) : m_source(source) { m_source->InternalAddRef(); }
  ~SourceMimeData() override { m_source->InternalRelease(); }
  SourceMimeData(const SourceMimeData&) = delete;
  SourceMimeData& operator=(const SourceMimeData&) = delete;

  COleDataSource* Source() const { return m_source; }

  QStringList formats() const override {
    QStringList list;
    for (int i = 0; i < m_source->GetFormatCount(); ++i) {
      const FORMATETC* format = m_source->GetFormat(i);
      if ((format->tymed & TYMED_HGLOBAL) == 0) continue;
      const QString mime = MimeOf(format->cfFormat);
      if (!mime.isEmpty() && !list.contains(mime)) list.append(mime);
    }
    return list;
  }

  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    const CLIPFORMAT format = FormatOf(mime);
    if (format == 0) return QVariant();
    FORMATETC request;
    request.cfFormat = format;
    STGMEDIUM medium;
    HRESULT result = E_FAIL;
    try {
      result = m_source->GetData(&request, &medium);
    } catch (...) {
      result = E_FAIL;
    }
    if (FAILED(result)) return QVariant();
    std::string bytes = BlockBytes(medium.hGlobal);
    ReleaseStgMedium(&medium);
    if (format == CF_TEXT) {
      bytes.resize(strnlen(bytes.data(), bytes.size()));
      const std::string utf8 = CodePageToUtf8(bytes, CP_ACP);
      if (type.id() == QMetaType::QString) return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
      return QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    if (format == RtfFormat()) bytes.resize(strnlen(bytes.data(), bytes.size()));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }

 private:
  COleDataSource* m_source;
};

}  // namespace

bool PutOnClipboard(COleDataSource* source) {
  QClipboard* board = Board();
  if (board == nullptr || source == nullptr) return false;
  board->setMimeData(new SourceMimeData(source));
  return true;
}

COleDataSource* ClipboardSource() {
  QClipboard* board = Board();
  if (board == nullptr) return nullptr;
  const auto* own = dynamic_cast<const SourceMimeData*>(board->mimeData());
  return own != nullptr ? own->Source() : nullptr;
}

void ClearOwnClipboard() {
  QClipboard* board = Board();
  if (board != nullptr && dynamic_cast<const SourceMimeData*>(board->mimeData()) != nullptr) board->clear();
}

bool HandOverClipboard() {
  QClipboard* board = Board();
  const auto* own = board != nullptr ? dynamic_cast<const SourceMimeData*>(board->mimeData()) : nullptr;
  if (own == nullptr) return false;
  auto* copy = new QMimeData;
  for (const QString& mime : own->formats()) copy->setData(mime, own->data(mime));
  board->setMimeData(copy);
  return true;
}

bool ForeignClipboardHas(CLIPFORMAT format) {
  QClipboard* board = Board();
  const QMimeData* data = board != nullptr ? board->mimeData() : nullptr;
  if (data == nullptr) return false;
  const QString mime = MimeOf(format);
  return !mime.isEmpty() && data->hasFormat(mime);
}

HGLOBAL ForeignClipboardData(CLIPFORMAT format) {
  QClipboard* board = Board();
  const QMimeData* data = board != nullptr ? board->mimeData() : nullptr;
  const QString mime = MimeOf(format);
  if (data == nullptr || mime.isEmpty() || !data->hasFormat(mime)) return nullptr;
  if (format == CF_TEXT) {
    const QByteArray utf8 = data->text().toUtf8();
    std::string bytes = Utf8ToCodePage(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), CP_ACP);
    bytes.push_back('\0');
    return NewBlock(bytes);
  }
  const QByteArray raw = data->data(mime);
  std::string bytes(raw.constData(), static_cast<size_t>(raw.size()));
  if (format == RtfFormat()) bytes.push_back('\0');
  return NewBlock(bytes);
}

}  // namespace ole
