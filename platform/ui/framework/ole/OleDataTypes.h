// The records in which data travels between a data source and whoever asks
// for it (the clipboard, a drop target): the format request, the storage
// medium, the target device, and the codes and effects of drag-and-drop.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrinterTypes.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/framework/ole/OleTypes.h"

using CLIPFORMAT = WORD;

// Medium types, as bits so that a request can allow several.
enum TYMED : DWORD {
  TYMED_NULL = 0,
  TYMED_HGLOBAL = 1,
  TYMED_FILE = 2,
  TYMED_ISTREAM = 4,
  TYMED_ISTORAGE = 8,
  TYMED_GDI = 16,
  TYMED_MFPICT = 32,
  TYMED_ENHMF = 64,
};

// The device a picture is rendered for: offsets from the start of the
// record to the driver, device and port names (UTF-16, terminated) and to
// a wide device mode (DEVMODEW); an offset of 0 means none. tdSize is the
// size of the whole record, names and device mode included.
struct DVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
};
constexpr DWORD kTargetDeviceHeaderSize = 12;

// The wide form of the device mode, as a target device carries it.
struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};

// A record of the driver, device and port names and the device mode, laid
// out as DVTARGETDEVICE; what a container would hand to a server. The
// device mode is optional.
std::vector<BYTE> MakeTargetDevice(const CString& driver, const CString& device, const CString& port,
                                   const DEVMODE* devMode);
// Reads a target-device record that may come from outside: every offset
// is checked against tdSize (which must not exceed available, the bytes
// that can be read), names must end inside the record and are converted to
// the system code page, and the device mode is converted from its wide
// form. FALSE for a record that is not sound. hasDevMode tells whether one
// was present.
BOOL ReadTargetDevice(const DVTARGETDEVICE* target, DWORD available, CString* driver, CString* device,
                      CString* port, DEVMODE* devMode, BOOL* hasDevMode);

// What a reader asks for: the format, the device it renders for (null: the
// screen), the aspect, the part of a multi-part presentation (-1: all of
// it) and the media it can take.
struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  DVTARGETDEVICE* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};
using LPFORMATETC = FORMATETC*;

// The data handed over. hGlobal is a block of GlobalAlloc (for TYMED_MFPICT
// one holding a METAFILEPICT), hBitmap a bitmap and hEnhMetaFile an
// enhanced metafile, by tymed. Whoever receives a medium releases it
// with ReleaseStgMedium, which frees the handle unless pUnkForRelease is
// set (the data then still belongs to its source).
struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  HGLOBAL hGlobal = nullptr;
  HBITMAP hBitmap = nullptr;
  HENHMETAFILE hEnhMetaFile = nullptr;
  void* pUnkForRelease = nullptr;
};
using LPSTGMEDIUM = STGMEDIUM*;
void ReleaseStgMedium(STGMEDIUM* medium);
// A copy of the medium's data that the caller owns; FALSE, and target
// untouched, when it cannot be copied.
BOOL CopyStgMedium(const STGMEDIUM& source, STGMEDIUM* target);

// The answers of data queries.
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
// The clipboard cannot be opened: there is none, or another program keeps
// it open.
constexpr HRESULT CLIPBRD_E_CANT_OPEN = static_cast<HRESULT>(0x800401D0u);

// Drop effects. The program's own targets answer further bits of their own
// (16 and up), which the drag loop passes through unchanged.
using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000u;

// The Alt key in the key state of a drag (the other MK_ bits are those of
// mouse messages).
constexpr DWORD MK_ALT = 0x20;

// Answers of a drop source and results of the drag loop.
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
