// The rich-edit control's character and paragraph format records, stream
// records and notification constants, laid out as the 32-bit platform
// defines them so that code sized by cbSize and records of fixed sizes work.
#pragma once

#include "platform/base/WinTypes.h"

// The face-name size of these records; the same 32 as a LOGFONT's.
constexpr int RICHEDIT_FACESIZE = 32;
// Fixes the length of rgxTabs and with it the size of PARAFORMAT: 32 LONGs take 128 of its 156
// bytes.
constexpr int MAX_TAB_STOPS = 32;

using LCID = DWORD;

// Six 4-byte fields, two bytes and the name make 58 bytes, which alignment pads to 60. cbSize
// holds the size of the record used, by which the control tells this one from CHARFORMAT2A with
// 84.
struct CHARFORMATA {
  UINT cbSize;
  // A field counts only when its CFM_ bit is set here; when a format is set, the others stay as
  // they are in the text.
  DWORD dwMask;
  // Read together with dwMask: CFM_BOLD set with CFE_BOLD clear turns bold off, while CFM_BOLD
  // clear leaves it alone.
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;  // twips above the baseline; negative below
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[RICHEDIT_FACESIZE];
};

// The wide name makes this 26 + 64 = 90 bytes, padded to 92. WCHAR must therefore be two bytes,
// not the four of wchar_t on many POSIX systems.
struct CHARFORMATW {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[RICHEDIT_FACESIZE];
};

// Deriving puts the first version's fields at the front, so a pointer to this can be passed as a
// CHARFORMATA; cbSize then says that 24 more bytes follow the 60.
struct CHARFORMAT2A : CHARFORMATA {
  WORD wWeight;
  SHORT sSpacing;
  COLORREF crBackColor;
  LCID lcid;
  DWORD dwReserved;
  SHORT sStyle;
  WORD wKerning;
  BYTE bUnderlineType;
  BYTE bAnimation;
  BYTE bRevAuthor;
  BYTE bReserved1;
};

struct CHARFORMAT2W : CHARFORMATW {
  WORD wWeight;
  SHORT sSpacing;
  COLORREF crBackColor;
  LCID lcid;
  DWORD dwReserved;
  SHORT sStyle;
  WORD wKerning;
  BYTE bUnderlineType;
  BYTE bAnimation;
  BYTE bRevAuthor;
  BYTE bReserved1;
};

using CHARFORMAT = CHARFORMATA;
using CHARFORMAT2 = CHARFORMAT2A;

struct PARAFORMAT {
  UINT cbSize;
  DWORD dwMask;
  WORD wNumbering;
  WORD wEffects;  // wReserved in the first version
  LONG dxStartIndent;
  LONG dxRightIndent;
  LONG dxOffset;
  WORD wAlignment;
  // How many entries of rgxTabs are in use, at most MAX_TAB_STOPS.
  SHORT cTabCount;
  LONG rgxTabs[MAX_TAB_STOPS];
};

// Adds 32 bytes without padding: three LONGs, a SHORT with two BYTEs, and eight WORDs, giving 188.
struct PARAFORMAT2 : PARAFORMAT {
  LONG dySpaceBefore;
  LONG dySpaceAfter;
  LONG dyLineSpacing;
  SHORT sStyle;
  BYTE bLineSpacingRule;
  BYTE bOutlineLevel;
  WORD wShadingWeight;
  WORD wShadingStyle;
  WORD wNumberingStart;
  WORD wNumberingStyle;
  WORD wNumberingTab;
  WORD wBorderSpace;
  WORD wBorderWidth;
  WORD wBorders;
};

// Callers and records check these sizes against cbSize.
static_assert(sizeof(CHARFORMATA) == 60);
static_assert(sizeof(CHARFORMATW) == 92);
static_assert(sizeof(CHARFORMAT2A) == 84);
static_assert(sizeof(CHARFORMAT2W) == 116);
static_assert(sizeof(PARAFORMAT) == 156);
static_assert(sizeof(PARAFORMAT2) == 188);

// Character positions with cpMax excluded: 2 and 5 select three characters, equal values mark a
// caret, and 0 with -1 means all the text.
struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

// The control calls back with a buffer: for stream-in the callback fills at
// most cb bytes and reports the count in *pcb (0 ends the stream); for
// stream-out it consumes cb bytes and reports how many it took. A non-zero
// result stops the stream and is stored in dwError.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);

struct EDITSTREAM {
  // Handed to each callback unchanged; being pointer-sized, it can carry the address of the
  // caller's own state.
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

// Character format masks.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_SMALLCAPS = 0x00000040;
constexpr DWORD CFM_ALLCAPS = 0x00000080;
constexpr DWORD CFM_HIDDEN = 0x00000100;
constexpr DWORD CFM_OUTLINE = 0x00000200;
constexpr DWORD CFM_SHADOW = 0x00000400;
constexpr DWORD CFM_EMBOSS = 0x00000800;
constexpr DWORD CFM_IMPRINT = 0x00001000;
constexpr DWORD CFM_DISABLED = 0x00002000;
constexpr DWORD CFM_REVISED = 0x00004000;
constexpr DWORD CFM_REVAUTHOR = 0x00008000;
// Both bits, so that setting one also clears the other: mask 0x00030000 with effect 0x00020000
// gives superscript and ends subscript.
constexpr DWORD CFM_SUBSCRIPT = 0x00030000;  // CFE_SUBSCRIPT | CFE_SUPERSCRIPT
constexpr DWORD CFM_SUPERSCRIPT = CFM_SUBSCRIPT;
constexpr DWORD CFM_ANIMATION = 0x00040000;
constexpr DWORD CFM_STYLE = 0x00080000;
constexpr DWORD CFM_KERNING = 0x00100000;
constexpr DWORD CFM_SPACING = 0x00200000;
constexpr DWORD CFM_WEIGHT = 0x00400000;
constexpr DWORD CFM_UNDERLINETYPE = 0x00800000;
constexpr DWORD CFM_LCID = 0x02000000;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
// CFM_COLOR belongs here because its bit is also the effect CFE_AUTOCOLOR. The sum is 0x4000003F.
constexpr DWORD CFM_EFFECTS = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
constexpr DWORD CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
constexpr DWORD CFM_EFFECTS2 = CFM_EFFECTS | CFM_DISABLED | CFM_SMALLCAPS | CFM_ALLCAPS | CFM_HIDDEN | CFM_OUTLINE |
                               CFM_SHADOW | CFM_EMBOSS | CFM_IMPRINT | CFM_REVISED | CFM_SUBSCRIPT |
                               CFM_BACKCOLOR;
// Adds up to 0xFEFFFFFF: every bit but 0x01000000, for which no mask is defined here.
constexpr DWORD CFM_ALL2 = CFM_ALL | CFM_EFFECTS2 | CFM_BACKCOLOR | CFM_LCID | CFM_UNDERLINETYPE | CFM_WEIGHT |
                           CFM_REVAUTHOR | CFM_SPACING | CFM_KERNING | CFM_STYLE | CFM_ANIMATION;

// Character effects.
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;
constexpr DWORD CFE_LINK = 0x00000020;
constexpr DWORD CFE_SMALLCAPS = CFM_SMALLCAPS;
constexpr DWORD CFE_ALLCAPS = CFM_ALLCAPS;
constexpr DWORD CFE_HIDDEN = CFM_HIDDEN;
constexpr DWORD CFE_OUTLINE = CFM_OUTLINE;
constexpr DWORD CFE_SHADOW = CFM_SHADOW;
constexpr DWORD CFE_EMBOSS = CFM_EMBOSS;
constexpr DWORD CFE_IMPRINT = CFM_IMPRINT;
constexpr DWORD CFE_DISABLED = CFM_DISABLED;
constexpr DWORD CFE_REVISED = CFM_REVISED;
constexpr DWORD CFE_SUBSCRIPT = 0x00010000;
constexpr DWORD CFE_SUPERSCRIPT = 0x00020000;
// Same bit as its mask: CFM_BACKCOLOR with this effect clear takes crBackColor, with it set the
// default background. CFE_AUTOCOLOR pairs with CFM_COLOR and crTextColor in the same way.
constexpr DWORD CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// Underline types of CHARFORMAT2.
constexpr BYTE CFU_UNDERLINENONE = 0;
// Values for bUnderlineType, not bits to combine; they count when dwMask has CFM_UNDERLINETYPE.
constexpr BYTE CFU_UNDERLINE = 1;
constexpr BYTE CFU_UNDERLINEWORD = 2;
constexpr BYTE CFU_UNDERLINEDOUBLE = 3;
constexpr BYTE CFU_UNDERLINEDOTTED = 4;

// Where EM_SETCHARFORMAT applies.
constexpr DWORD SCF_DEFAULT = 0x0000;
constexpr DWORD SCF_SELECTION = 0x0001;
// Goes with SCF_SELECTION, as 0x0003, to format the selected word or words.
constexpr DWORD SCF_WORD = 0x0002;
constexpr DWORD SCF_ALL = 0x0004;
constexpr DWORD SCF_USEUIRULES = 0x0008;

// Paragraph format masks.
constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
constexpr DWORD PFM_SPACEAFTER = 0x00000080;
constexpr DWORD PFM_LINESPACING = 0x00000100;
constexpr DWORD PFM_STYLE = 0x00000400;
constexpr DWORD PFM_BORDER = 0x00000800;
constexpr DWORD PFM_SHADING = 0x00001000;
constexpr DWORD PFM_NUMBERINGSTYLE = 0x00002000;
constexpr DWORD PFM_NUMBERINGTAB = 0x00004000;
constexpr DWORD PFM_NUMBERINGSTART = 0x00008000;
// From here to PFM_SIDEBYSIDE, and for PFM_TABLE, each mask governs the wEffects bit 16 places
// lower: 0x00020000 masks 0x0002.
constexpr DWORD PFM_RTLPARA = 0x00010000;
constexpr DWORD PFM_KEEP = 0x00020000;
constexpr DWORD PFM_KEEPNEXT = 0x00040000;
constexpr DWORD PFM_PAGEBREAKBEFORE = 0x00080000;
constexpr DWORD PFM_NOLINENUMBER = 0x00100000;
constexpr DWORD PFM_NOWIDOWCONTROL = 0x00200000;
constexpr DWORD PFM_DONOTHYPHEN = 0x00400000;
constexpr DWORD PFM_SIDEBYSIDE = 0x00800000;
constexpr DWORD PFM_TABLE = 0x40000000;
// Makes dxStartIndent an amount added to the present indent, where PFM_STARTINDENT sets it
// outright.
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
// Leaves out the spacing, shading and border fields that PARAFORMAT2 adds; those need their own
// bits.
constexpr DWORD PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                          PFM_NUMBERING | PFM_OFFSETINDENT | PFM_RTLPARA;

constexpr WORD PFN_BULLET = 1;

// Values of wAlignment, counted from 1 and not combinable: left and right together would read as
// center.
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

// Stream formats and their options.
constexpr DWORD SF_TEXT = 0x0001;
constexpr DWORD SF_RTF = 0x0002;
// Shares bits with SF_TEXT and SF_RTF (1 | 2 = 3), so a format is told by its whole value, not by
// testing one bit.
constexpr DWORD SF_RTFNOOBJS = 0x0003;
constexpr DWORD SF_TEXTIZED = 0x0004;
constexpr DWORD SF_UNICODE = 0x0010;
// The code page itself travels in the high word of the same value.
constexpr DWORD SF_USECODEPAGE = 0x0020;
constexpr DWORD SFF_PLAINRTF = 0x4000;
constexpr DWORD SFF_SELECTION = 0x8000;

// Notification codes of edit and rich-edit controls.
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_ERRSPACE = 0x0500;
constexpr UINT EN_MAXTEXT = 0x0501;
constexpr UINT EN_HSCROLL = 0x0601;
constexpr UINT EN_VSCROLL = 0x0602;
// Codes from here on arrive by WM_NOTIFY with a record; the ones above come in WM_COMMAND.
constexpr UINT EN_MSGFILTER = 0x0700;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr UINT EN_DROPFILES = 0x0703;
constexpr UINT EN_PROTECTED = 0x0704;
constexpr UINT EN_CORRECTTEXT = 0x0705;
constexpr UINT EN_STOPNOUNDO = 0x0706;
constexpr UINT EN_IMECHANGE = 0x0707;
constexpr UINT EN_SAVECLIPBOARD = 0x0708;
constexpr UINT EN_OLEOPFAILED = 0x0709;
constexpr UINT EN_OBJECTPOSITIONS = 0x070A;
constexpr UINT EN_LINK = 0x070B;
constexpr UINT EN_DRAGDROPDONE = 0x070C;

// Event mask bits (EM_SETEVENTMASK).
constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SCROLL = 0x00000004;
constexpr DWORD ENM_SCROLLEVENTS = 0x00000008;
constexpr DWORD ENM_DRAGDROPDONE = 0x00000010;
// Key and mouse events, each with its own bit, both arrive as EN_MSGFILTER.
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_DROPFILES = 0x00100000;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD ENM_CORRECTTEXT = 0x00400000;
constexpr DWORD ENM_IMECHANGE = 0x00800000;
constexpr DWORD ENM_LANGCHANGE = 0x01000000;
constexpr DWORD ENM_OBJECTPOSITIONS = 0x02000000;
constexpr DWORD ENM_LINK = 0x04000000;

// Selection change kinds (SELCHANGE::seltyp).
constexpr WORD SEL_EMPTY = 0x0000;
constexpr WORD SEL_TEXT = 0x0001;
constexpr WORD SEL_OBJECT = 0x0002;
// Joins SEL_TEXT when more than one character is selected, giving 0x0005; SEL_MULTIOBJECT does the
// same for SEL_OBJECT, giving 0x000A.
constexpr WORD SEL_MULTICHAR = 0x0004;
constexpr WORD SEL_MULTIOBJECT = 0x0008;
