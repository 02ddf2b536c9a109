// The system clipboard through the toolkit. Registered formats travel under
// their names in the toolkit's form for named clipboard formats, rich text
// as text/rtf and CF_TEXT as text; a format offered with delayed rendering
// is rendered only when a reader asks for it. Another program's pictures
// are read as a bitmap, an enhanced metafile or a Windows metafile.
#include "platform/ui/framework/ole/OleClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QBuffer>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/WinMetaFile.h"
#include "platform/ui/framework/ole/COleDataSource.h"

namespace ole {

namespace {

// Carries data sources to and from the toolkit's clipboard and drags. Going out, a SourceMimeData
// keeps a reference to the source and turns each type the toolkit asks for back into a clipboard
// format, which the source then renders. Coming in, a ClipboardReader lists the formats on offer
// without their data and renders each on request: from this process's source, from foreign data,
// or by converting another format. Both directions share one mapping between formats and type
// names, so its two halves must change together. Data of our own is recognised by its C++ type.
const char* const kRtfMime = "text/rtf";
const char* const kTextMime = "text/plain";
const char* const kNamedPrefix = "application/x-qt-windows-mime;value=\"";
const char* const kEmfMime = "image/x-emf";
const char* const kWmfMime = "image/x-wmf";

// Read only by OpenClipboardData; putting, clearing and handing over do not look at it.
bool g_heldElsewhere = false;

// Null when there is no application object or it is one without a user interface; callers test for
// this before using the clipboard.
QClipboard* Board() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                 : nullptr;
}

// Registering a name again gives the same number within a session, so this can be called for each
// comparison.
CLIPFORMAT RtfFormat() { return static_cast<CLIPFORMAT>(RegisterClipboardFormat("Rich Text Format")); }

// The name another program finds the format under; empty for formats that
// mean something only inside this process (pictures by handle, object
// descriptors).
QString MimeOf(CLIPFORMAT format) {
  // Both text formats share one type name, so a list of names built from formats has to drop
  // duplicates, as formats() does.
  if (format == CF_TEXT || format == CF_UNICODETEXT) return kTextMime;
  if (format == RtfFormat()) return kRtfMime;
  if (format < CF_REGISTERED_FIRST) return QString();
  char name[256];
  if (GetClipboardFormatName(format, name, sizeof name) == 0) return QString();
  return QString(kNamedPrefix) + QString::fromLatin1(name) + "\"";
}

// The reverse of MimeOf, except that text/plain gives CF_TEXT for both text formats. A type
// without the named-format prefix, such as text/html, gives 0 and is not registered. For a name
// Foo the type ends in value="Foo", and cutting the prefix and the last quote leaves Foo.
CLIPFORMAT FormatOf(const QString& mime) {
  if (mime == kTextMime) return CF_TEXT;
  if (mime == kRtfMime) return RtfFormat();
  if (!mime.startsWith(kNamedPrefix) || !mime.endsWith('"')) return 0;
  const QString name = mime.mid(static_cast<qsizetype>(std::strlen(kNamedPrefix)),
                                mime.size() - static_cast<qsizetype>(std::strlen(kNamedPrefix)) - 1);
  // The prefix ends in a quote itself, so the prefix alone passes both tests above and is turned
  // away here by its empty name.
  if (name.isEmpty()) return 0;
  return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name.toLatin1().constData()));
}

// Gives the whole block, which may be longer than the text in it, so readers of text cut the
// result at the terminator. A block that cannot be locked reads as empty.
std::string BlockBytes(HGLOBAL block) {
  const SIZE_T size = GlobalSize(block);
  const void* data = GlobalLock(block);
  if (data == nullptr) return std::string();
  std::string bytes(static_cast<const char*>(data), size);
  GlobalUnlock(block);
  return bytes;
}

// The caller owns the block. Nothing is added to the bytes, so text must bring its own terminator.
// A block of no bytes is not locked, as it has no memory to write to.
HGLOBAL NewBlock(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size());
  if (block == nullptr) return nullptr;
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

const char* const kPngMime = "image/png";
// The longest side of a picture drawn for another program, in pixels.
constexpr int kMostPicturePixels = 4096;

// The pixels of a bitmap; null for none or an unreadable one.
QImage ImageOfBitmap(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObject(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0 ||
      info.bmWidth > kMostPicturePixels || info.bmHeight > kMostPicturePixels)
    return QImage();
  HDC dc = CreateCompatibleDC(nullptr);
  // Drawing into a 32-bit copy brings a bitmap of another depth to the four bytes per pixel that
  // Format_RGB32 holds, so the bits can be read straight into the image.
  HBITMAP copy = CreateBitmap(info.bmWidth, info.bmHeight, 1, 32, nullptr);
  QImage image;
  if (dc != nullptr && copy != nullptr) {
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ oldTo = SelectObject(dc, copy);
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
    // Both bitmaps leave their contexts before the contexts are deleted and before the copy's bits
    // are read; the caller's bitmap must be free to be selected elsewhere afterwards.
    SelectObject(from, oldFrom);
    SelectObject(dc, oldTo);
    DeleteDC(from);
    image = QImage(info.bmWidth, info.bmHeight, QImage::Format_RGB32);
    const LONG bytes = info.bmWidth * info.bmHeight * 4;
    // A short read would leave part of the image unset, so it counts as no image at all.
    if (GetBitmapBits(copy, bytes, image.bits()) != bytes) image = QImage();
  }
  if (copy != nullptr) DeleteObject(copy);
  if (dc != nullptr) DeleteDC(dc);
  return image;
}

// An enhanced metafile drawn on white at the screen's 96 dots per inch.
QImage ImageOfMetafile(HENHMETAFILE metafile) {
  ENHMETAHEADER header{};
  if (metafile == nullptr || GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return QImage();
  // The frame is in hundredths of a millimetre.
  const double width = (static_cast<double>(header.rclFrame.right) - header.rclFrame.left) * 96.0 / 2540.0;
  const double height = (static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top) * 96.0 / 2540.0;
  // An empty or reversed frame gives a size below one pixel and no image. A frame 2540 units wide
  // is one inch and gives 96 pixels.
  if (!(width >= 1.0) || !(height >= 1.0)) return QImage();
  // Both sides shrink by the same factor, which keeps the proportions: 8192 by 1024 pixels gives a
  // factor of 2 and a canvas of 4096 by 512. A smaller picture keeps a factor of 1 and is not
  // enlarged. The lower bound of 1 below saves a very thin picture from a side of zero.
  const double shrink = std::max(1.0, std::max(width, height) / kMostPicturePixels);
  const int w = std::max(1, static_cast<int>(width / shrink));
  const int h = std::max(1, static_cast<int>(height / shrink));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateBitmap(w, h, 1, 32, nullptr);
  QImage image;
  if (dc != nullptr && canvas != nullptr) {
    HGDIOBJ old = SelectObject(dc, canvas);
    const RECT all{0, 0, w, h};
    // The metafile paints only its own shapes, so what it leaves uncovered would otherwise show
    // the canvas's initial contents.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, metafile, &all);
    SelectObject(dc, old);
    image = QImage(w, h, QImage::Format_RGB32);
    const LONG bytes = w * h * 4;
    if (GetBitmapBits(canvas, bytes, image.bits()) != bytes) image = QImage();
  }
  if (canvas != nullptr) DeleteObject(canvas);
  if (dc != nullptr) DeleteDC(dc);
  return image;
}

// The clipboard's hold on a source: one reference, given back when the
// toolkit drops the data.
class SourceMimeData : public QMimeData {
 public:
  explicit SourceMimeData(COleDataSource* source) : m_source(source) { m_source->InternalAddRef(); }
  ~SourceMimeData() override { m_source->InternalRelease(); }
  SourceMimeData(const SourceMimeData&) = delete;
  SourceMimeData& operator=(const SourceMimeData&) = delete;

  // Lends the pointer without a new reference; it holds only while this object lives, unless the
  // caller adds one.
  COleDataSource* Source() const { return m_source; }

  // withPicture: a picture the source offers (a bitmap or an enhanced
  // metafile) is offered as PNG too, for programs that take only files'
  // picture forms.
  SourceMimeData(COleDataSource* source, bool withPicture) : SourceMimeData(source) { m_withPicture = withPicture; }

  // Built anew at each call from what the source offers at that time. Formats without a memory
  // block, and those with no name outside the process, are left out; a picture can then still
  // appear as PNG when withPicture was given.
  QStringList formats() const override {
    QStringList list;
    for (int i = 0; i < m_source->GetFormatCount(); ++i) {
      const FORMATETC* format = m_source->GetFormat(i);
      if ((format->tymed & TYMED_HGLOBAL) == 0) continue;
      const QString mime = MimeOf(format->cfFormat);
      if (!mime.isEmpty() && !list.contains(mime)) list.append(mime);
    }
    if (m_withPicture && PictureFormat() != 0) list.append(kPngMime);
    return list;
  }

  bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

 protected:
  // Renders at the moment a reader asks. The type name is mapped to a format, the source fills a
  // medium, and its bytes are copied out before the medium is released. An unknown type or a
  // failed rendering gives an empty variant.
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    if (m_withPicture && mime == kPngMime) return PngOfSource();
    CLIPFORMAT format = FormatOf(mime);
    if (format == 0) return QVariant();
    FORMATETC request;
    // Text offered in UTF-16 goes over whole; CF_TEXT only in its code page.
    request.cfFormat = CF_UNICODETEXT;
    // FormatOf answers CF_TEXT for text/plain even if the source has only UTF-16 text, so this
    // switch is also what makes such a source readable.
    if (format == CF_TEXT && m_source->QueryGetData(&request) == S_OK) format = CF_UNICODETEXT;
    request.cfFormat = format;
    STGMEDIUM medium;
    if (!FetchData(request, &medium)) return QVariant();
    std::string bytes = BlockBytes(medium.hGlobal);
    ReleaseStgMedium(&medium);
    if (format == CF_TEXT || format == CF_UNICODETEXT) {
      std::string utf8;
      if (format == CF_UNICODETEXT) {
        // An odd last byte is dropped by the division. Five bytes make two units.
        std::u16string wide(bytes.size() / 2, u'\0');
        if (!wide.empty()) std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
        // Text ends at the first terminator; a block without one is used to its end.
        wide.resize(wide.find(u'\0') == std::u16string::npos ? wide.size() : wide.find(u'\0'));
        const QString text = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
        utf8 = text.toStdString();
      } else {
        bytes.resize(strnlen(bytes.data(), bytes.size()));
        utf8 = CodePageToUtf8(bytes, CP_ACP);
      }
      // The toolkit asks for a string when it wants text and for bytes when it wants the raw type,
      // so both forms are made from the same UTF-8.
      if (type.id() == QMetaType::QString) return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
      return QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    // Rich text loses its terminator and whatever follows it in the block. Other registered
    // formats may hold zero bytes as data and go over at full length.
    if (format == RtfFormat()) bytes.resize(strnlen(bytes.data(), bytes.size()));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }

 private:
  // The source's data in the format asked for; false when it has none. A
  // source that throws while rendering counts as having none: the toolkit
  // asks from its own event handling, where nothing may escape.
  bool FetchData(FORMATETC& request, STGMEDIUM* medium) const {
    try {
      return SUCCEEDED(m_source->GetData(&request, medium));
    } catch (...) {
      return false;
    }
  }
  // The picture format the source offers, CF_BITMAP before CF_ENHMETAFILE;
  // 0 for none.
  CLIPFORMAT PictureFormat() const {
    // A query must name the medium along with the format, as a bitmap travels as a GDI handle and
    // an enhanced metafile as a handle of its own kind.
    FORMATETC request;
    request.cfFormat = CF_BITMAP;
    request.tymed = TYMED_GDI;
    if (m_source->QueryGetData(&request) == S_OK) return CF_BITMAP;
    request.cfFormat = CF_ENHMETAFILE;
    request.tymed = TYMED_ENHMF;
    if (m_source->QueryGetData(&request) == S_OK) return CF_ENHMETAFILE;
    return 0;
  }
  QVariant PngOfSource() const {
    FORMATETC request;
    request.cfFormat = PictureFormat();
    if (request.cfFormat == 0) return QVariant();
    request.tymed = request.cfFormat == CF_BITMAP ? TYMED_GDI : TYMED_ENHMF;
    STGMEDIUM medium;
    if (!FetchData(request, &medium)) return QVariant();
    const QImage image =
        request.cfFormat == CF_BITMAP ? ImageOfBitmap(medium.hBitmap) : ImageOfMetafile(medium.hEnhMetaFile);
    // The image has its own pixels by now, so the source's handle can go before the PNG is
    // written.
    ReleaseStgMedium(&medium);
    if (image.isNull()) return QVariant();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return QVariant();
    return png;
  }

  COleDataSource* m_source;
  bool m_withPicture = false;
};

// The terminated bytes of a block, up to the terminator or the block's end.
std::string TextOf(HGLOBAL block) {
  std::string bytes = BlockBytes(block);
  bytes.resize(strnlen(bytes.data(), bytes.size()));
  return bytes;
}

// The UTF-16 counterpart of TextOf. The units are copied out of the byte string because its memory
// need not be aligned for them.
std::u16string WideTextOf(HGLOBAL block) {
  const std::string bytes = BlockBytes(block);
  std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
  if (!wide.empty()) std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
  const size_t end = wide.find(u'\0');
  if (end != std::u16string::npos) wide.resize(end);
  return wide;
}

// Takes the text by value to add the terminator, whose two bytes are part of the block: "ab" makes
// a block of six bytes.
HGLOBAL WideBlock(std::u16string text) {
  text.push_back(u'\0');
  return NewBlock(std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)));
}

// The picture another program offers as an image: the toolkit's own, else
// the first of the common file forms it can decode.
QImage ImageOf(const QMimeData& data) {
  // A form that is present but does not decode is passed over, so a broken PNG still lets a BMP be
  // used.
  if (data.hasImage()) return qvariant_cast<QImage>(data.imageData());
  for (const char* mime : {"image/png", "image/bmp"}) {
    if (!data.hasFormat(mime)) continue;
    QImage image;
    if (image.loadFromData(data.data(mime))) return image;
  }
  return QImage();
}

// Tests the same forms as ImageOf but decodes nothing. CF_BITMAP can therefore be offered and
// still fail when rendered; keep the two lists equal.
bool OffersImage(const QMimeData& data) {
  return data.hasImage() || data.hasFormat("image/png") || data.hasFormat("image/bmp");
}

// A 32-bit bitmap of the image; null for an empty one.
HBITMAP BitmapOf(const QImage& image) {
  if (image.isNull()) return nullptr;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width();
  const int height = rgb.height();
  // Rows are copied one by one into a block without gaps, the layout CreateBitmap expects at 32
  // bits, where a row is exactly four bytes per pixel.
  std::vector<BYTE> bits(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(bits.data() + static_cast<size_t>(y) * width * 4, rgb.constScanLine(y), static_cast<size_t>(width) * 4);
  return CreateBitmap(width, height, 1, 32, bits.data());
}

// A METAFILEPICT block for Windows metafile bytes, with or without the
// placeable header whose bounds then give the picture's size.
HGLOBAL MetafilePictOf(const std::string& bytes) {
  // The block holds only a handle to the metafile, so whoever frees the block must delete the
  // metafile too, as ReleaseStgMedium does for TYMED_MFPICT.
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  size_t size = bytes.size();
  METAFILEPICT picture{MM_TEXT, 0, 0, nullptr};
  WmfPlaceableHeader header;
  if (ReadPlaceableHeader(data, size, &header)) {
    data += kPlaceableHeaderSize;
    size -= kPlaceableHeaderSize;
    picture.mm = MM_ANISOTROPIC;
    // The extents come out in hundredths of a millimetre. Bounds 1440 units wide at 1440 units per
    // inch give 2540, which is one inch.
    picture.xExt = (header.right - header.left) * 2540L / header.inch;
    picture.yExt = (header.bottom - header.top) * 2540L / header.inch;
  }
  if (size > UINT32_MAX) return nullptr;
  picture.hMF = SetMetaFileBitsEx(static_cast<UINT>(size), data);
  if (picture.hMF == nullptr) return nullptr;
  HGLOBAL block = NewBlock(std::string(reinterpret_cast<const char*>(&picture), sizeof picture));
  // Without a block nothing else knows the metafile, so it is deleted here.
  if (block == nullptr) DeleteMetaFile(picture.hMF);
  return block;
}

// What a reader of the clipboard sees: the formats of this process's source
// or of another program's data, each rendered when asked, and the forms the
// system derives from them.
class ClipboardReader : public COleDataSource {
 public:
  // own: this process's source on the clipboard (a reference is kept), or
  // null to read another program's data: dragged, when dragged is given
  // (read while it lives), else what the clipboard holds.
  explicit ClipboardReader(COleDataSource* own, const QMimeData* dragged = nullptr)
      : m_own(own), m_dragged(dragged), m_fromDrag(dragged != nullptr) {
    if (m_own != nullptr) {
      // The reference keeps the source alive for later rendering, even if the clipboard drops it
      // in the meantime.
      m_own->InternalAddRef();
      for (int i = 0; i < m_own->GetFormatCount(); ++i) {
        // Each format is offered again as delayed, with its medium unchanged, so its data is
        // fetched from the source only when it is read.
        FORMATETC format = *m_own->GetFormat(i);
        DelayRenderData(format.cfFormat, &format);
      }
    } else {
      OfferForeign();
    }
    // Derived forms come after all real ones, as Derive must see what is already offered. With
    // only CF_TEXT on offer the second call adds CF_UNICODETEXT, and the third then finds CF_TEXT
    // present and adds nothing. The two text formats are thus never derived from each other at
    // once, which would make their rendering call itself without end.
    Derive(CF_ENHMETAFILE, TYMED_ENHMF, CF_METAFILEPICT);
    Derive(CF_UNICODETEXT, TYMED_HGLOBAL, CF_TEXT);
    Derive(CF_TEXT, TYMED_HGLOBAL, CF_UNICODETEXT);
  }
  ~ClipboardReader() override {
    if (m_own != nullptr) m_own->InternalRelease();
  }
  ClipboardReader(const ClipboardReader&) = delete;
  ClipboardReader& operator=(const ClipboardReader&) = delete;

 protected:
  BOOL OnRenderData(LPFORMATETC formatEtc, LPSTGMEDIUM medium) override {
    // Derived formats are tested first, because neither the own source nor the foreign data offers
    // them.
    if (IsDerived(formatEtc->cfFormat)) return RenderDerived(*formatEtc, medium);
    if (m_own != nullptr) return SUCCEEDED(m_own->GetData(formatEtc, medium)) ? TRUE : FALSE;
    return RenderForeign(*formatEtc, medium);
  }

 private:
  bool Offers(CLIPFORMAT format) const {
    for (int i = 0; i < GetFormatCount(); ++i)
      if (GetFormat(i)->cfFormat == format) return true;
    return false;
  }
  bool IsDerived(CLIPFORMAT format) const {
    for (CLIPFORMAT derived : m_derived)
      if (derived == format) return true;
    return false;
  }
  void Offer(CLIPFORMAT format, DWORD tymed) {
    FORMATETC slot;
    slot.cfFormat = format;
    slot.tymed = tymed;
    DelayRenderData(format, &slot);
  }
  // A real format is never replaced by a converted one. The format is also noted in m_derived,
  // which is how OnRenderData later tells the two apart.
  void Derive(CLIPFORMAT format, DWORD tymed, CLIPFORMAT from) {
    if (Offers(format) || !Offers(from)) return;
    Offer(format, tymed);
    m_derived.push_back(format);
  }
  // The other program's data: the dragged data or the clipboard's.
  const QMimeData* Foreign() const {
    // A drag that has ended leaves m_dragged null, and the reader then finds no data. Without the
    // flag it would go on to read the clipboard instead. The clipboard's data is looked up at each
    // call and not kept, as the clipboard owns it and may replace it.
    if (m_fromDrag) return m_dragged.data();
    QClipboard* board = Board();
    return board != nullptr ? board->mimeData() : nullptr;
  }

  void OfferForeign() {
    const QMimeData* data = Foreign();
    if (data == nullptr) return;
    // Links and files dragged without text of their own read as their
    // addresses, one per line.
    if (!data->hasText() && data->hasUrls()) {
      Offer(CF_TEXT, TYMED_HGLOBAL);
      Offer(CF_UNICODETEXT, TYMED_HGLOBAL);
    }
    for (const QString& mime : data->formats()) {
      if (mime == kEmfMime) {
        Offer(CF_ENHMETAFILE, TYMED_ENHMF);
      } else if (mime == kWmfMime) {
        Offer(CF_METAFILEPICT, TYMED_MFPICT);
      } else if (mime == kTextMime) {
        Offer(CF_TEXT, TYMED_HGLOBAL);
        // Types that FormatOf does not know give 0 and are not offered; picture types are covered
        // by the bitmap offer after the loop.
        Offer(CF_UNICODETEXT, TYMED_HGLOBAL);
      } else if (const CLIPFORMAT format = FormatOf(mime)) {
        Offer(format, TYMED_HGLOBAL);
      }
    }
    if (OffersImage(*data)) Offer(CF_BITMAP, TYMED_GDI);
  }

  // Fetches the format it converts from through this reader's own GetData, which leads back to
  // OnRenderData and on to the real provider. The fetched medium is released on each path after
  // that, and the result is a new object for the caller.
  BOOL RenderDerived(const FORMATETC& request, STGMEDIUM* medium) {
    FORMATETC from;
    STGMEDIUM source;
    if (request.cfFormat == CF_ENHMETAFILE) {
      from.cfFormat = CF_METAFILEPICT;
      from.tymed = TYMED_MFPICT;
      if (FAILED(GetData(&from, &source))) return FALSE;
      HENHMETAFILE metafile = nullptr;
      if (const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(source.hGlobal))) {
        // The size is checked before the record's fields are used, as a smaller block would be
        // read past its end.
        if (GlobalSize(source.hGlobal) >= sizeof(METAFILEPICT)) {
          // The first call, with no buffer, only tells the size. The picture record goes into the
          // conversion below because it carries the mapping mode and extents that the metafile
          // bits lack.
          std::vector<BYTE> bits(GetMetaFileBitsEx(picture->hMF, 0, nullptr));
          if (!bits.empty() && GetMetaFileBitsEx(picture->hMF, static_cast<UINT>(bits.size()), bits.data()) != 0)
            metafile = SetWinMetaFileBits(static_cast<UINT>(bits.size()), bits.data(), nullptr, picture);
        }
        GlobalUnlock(source.hGlobal);
      }
      // Releasing the medium deletes the Windows metafile it holds, so this has to wait until the
      // conversion is over.
      ReleaseStgMedium(&source);
      if (metafile == nullptr) return FALSE;
      medium->tymed = TYMED_ENHMF;
      medium->hEnhMetaFile = metafile;
      return TRUE;
    }
    from.cfFormat = request.cfFormat == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    if (FAILED(GetData(&from, &source))) return FALSE;
    HGLOBAL block = nullptr;
    if (request.cfFormat == CF_TEXT) {
      std::string bytes = Utf16ToCodePage(WideTextOf(source.hGlobal), CP_ACP);
      bytes.push_back('\0');
      block = NewBlock(bytes);
    } else {
      block = WideBlock(CodePageToUtf16(TextOf(source.hGlobal), CP_ACP));
    }
    ReleaseStgMedium(&source);
    if (block == nullptr) return FALSE;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return TRUE;
  }

  // Fills the medium with an object made for the caller, or returns FALSE when the data is gone,
  // lacks the format or does not convert. The foreign data is looked up again here, so a format
  // offered earlier may no longer be there.
  BOOL RenderForeign(const FORMATETC& request, STGMEDIUM* medium) const {
    const QMimeData* data = Foreign();
    if (data == nullptr) return FALSE;
    const CLIPFORMAT format = request.cfFormat;
    if (format == CF_BITMAP) {
      medium->hBitmap = BitmapOf(ImageOf(*data));
      medium->tymed = TYMED_GDI;
      return medium->hBitmap != nullptr ? TRUE : FALSE;
    }
    if (format == CF_ENHMETAFILE || format == CF_METAFILEPICT) {
      const QByteArray raw = data->data(format == CF_ENHMETAFILE ? kEmfMime : kWmfMime);
      // The limit applies to both metafile kinds and is tested before the bytes are copied or
      // parsed.
      if (raw.isEmpty() || static_cast<size_t>(raw.size()) > kMaxEnhMetaFileBytes) return FALSE;
      if (format == CF_ENHMETAFILE) {
        medium->hEnhMetaFile =
            SetEnhMetaFileBits(static_cast<UINT>(raw.size()), reinterpret_cast<const BYTE*>(raw.constData()));
        medium->tymed = TYMED_ENHMF;
        return medium->hEnhMetaFile != nullptr ? TRUE : FALSE;
      }
      medium->hGlobal = MetafilePictOf(std::string(raw.constData(), static_cast<size_t>(raw.size())));
      medium->tymed = TYMED_MFPICT;
      return medium->hGlobal != nullptr ? TRUE : FALSE;
    }
    const QString mime = MimeOf(format);
    const bool isText = format == CF_TEXT || format == CF_UNICODETEXT;
    if (mime.isEmpty() || (!data->hasFormat(mime) && !(isText && data->hasUrls()))) return FALSE;
    HGLOBAL block = nullptr;
    if (isText) {
      const QString text = data->hasText() ? data->text() : AddressesOf(*data);
      if (format == CF_UNICODETEXT) {
        block = WideBlock(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<size_t>(text.size())));
      } else {
        const QByteArray utf8 = text.toUtf8();
        std::string bytes =
            Utf8ToCodePage(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), CP_ACP);
        bytes.push_back('\0');
        block = NewBlock(bytes);
      }
    } else {
      const QByteArray raw = data->data(mime);
      std::string bytes(raw.constData(), static_cast<size_t>(raw.size()));
      // Restores the terminator that rich text does not carry under its type name, matching the
      // cut in retrieveData. Other formats pass byte for byte.
      if (format == RtfFormat()) bytes.push_back('\0');
      block = NewBlock(bytes);
    }
    if (block == nullptr) return FALSE;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return TRUE;
  }

  // Local files by their paths, other links by their addresses.
  static QString AddressesOf(const QMimeData& data) {
    QStringList lines;
    for (const QUrl& url : data.urls()) lines.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return lines.join("\r\n");
  }

  COleDataSource* m_own;
  // A guarded pointer: it becomes null when the toolkit deletes the dragged data, so a late read
  // fails cleanly.
  QPointer<const QMimeData> m_dragged;
  bool m_fromDrag = false;
  std::vector<CLIPFORMAT> m_derived;
};

}  // namespace

// The clipboard owns the new object and deletes the one it replaces. If that one was ours, its
// source loses the clipboard's reference.
bool PutOnClipboard(COleDataSource* source) {
  QClipboard* board = Board();
  if (board == nullptr || source == nullptr) return false;
  board->setMimeData(new SourceMimeData(source));
  return true;
}

// Lends the source without adding a reference. A caller that keeps it beyond the next change of
// the clipboard must add its own.
COleDataSource* ClipboardSource() {
  QClipboard* board = Board();
  if (board == nullptr) return nullptr;
  const auto* own = dynamic_cast<const SourceMimeData*>(board->mimeData());
  return own != nullptr ? own->Source() : nullptr;
}

// Leaves another program's data alone.
void ClearOwnClipboard() {
  QClipboard* board = Board();
  if (board != nullptr && dynamic_cast<const SourceMimeData*>(board->mimeData()) != nullptr) board->clear();
}

bool HandOverClipboard() {
  QClipboard* board = Board();
  const auto* own = board != nullptr ? dynamic_cast<const SourceMimeData*>(board->mimeData()) : nullptr;
  if (own == nullptr) return false;
  auto* copy = new QMimeData;
  // Each read makes the source render now, so the plain copy no longer depends on it. The loop has
  // to finish before setMimeData, which deletes the object being read.
  for (const QString& mime : own->formats()) copy->setData(mime, own->data(mime));
  board->setMimeData(copy);
  return true;
}

HRESULT OpenClipboardData(COleDataSource** data) {
  // The result is set to null before the clipboard is tried, so a caller sees no stale pointer
  // after CLIPBRD_E_CANT_OPEN.
  if (data == nullptr) return E_INVALIDARG;
  *data = nullptr;
  if (g_heldElsewhere || Board() == nullptr) return CLIPBRD_E_CANT_OPEN;
  *data = new ClipboardReader(ClipboardSource());
  return S_OK;
}

void HoldClipboardElsewhere(bool held) { g_heldElsewhere = held; }

COleDataSource* ReadDraggedData(const QMimeData* data) {
  if (data == nullptr) return nullptr;
  const auto* own = dynamic_cast<const SourceMimeData*>(data);
  // For data of our own the reader holds the source itself and outlives the drag. For foreign data
  // it depends on the toolkit's object.
  return own != nullptr ? new ClipboardReader(own->Source()) : new ClipboardReader(nullptr, data);
}

QMimeData* DragMimeData(COleDataSource* source) { return source != nullptr ? new SourceMimeData(source, true) : nullptr; }

COleDataSource* DraggedSource(const QMimeData* data) {
  const auto* own = dynamic_cast<const SourceMimeData*>(data);
  return own != nullptr ? own->Source() : nullptr;
}

}  // namespace ole
