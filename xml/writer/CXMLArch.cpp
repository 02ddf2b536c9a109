// The XML scope object, the export driver and the module's file dialogs.
#include "xml/writer/CXMLArch.h"

#include <cstdio>
#include <cstring>

#include "document/CPlexarDoc.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWaitCursor.h"
#include "xml/writer/Base64Coder.h"
#include "xml/writer/CGigaBuffer.h"
#include "xml/writer/XmlSession.h"

namespace {

// Runs the XML export and supplies the element forms that write its markup. The export settles on
// a path, opens an output stream in the session, has the document written and commits the stream.
// The element forms append to that same stream and share the session's depth for their indents, so
// an output must be open before they are called, and each Open needs its Close. Output can also go
// to a string, begun and taken by a pair of calls.
const char kXmlFilter[] = "XML for Plexar Files (*.pxx)|*.pxx|All Files (*.*)|*.*||";
const char kXmlExtension[] = "pxx";
constexpr std::size_t kNameBufferSize = 260;

// The buffer must have room for 260 bytes, and a longer path is cut to fit. It is written only
// when the dialog ends with OK.
int RunXmlDialog(CFileDialog& dialog, char* nameBuffer) {
  const INT_PTR result = dialog.DoModal();
  if (result == IDCANCEL) return XmlDialogCancelled;
  if (result != IDOK) return XmlDialogFailed;
  const CString path = dialog.GetPathName();
  std::snprintf(nameBuffer, kNameBufferSize, "%s", static_cast<const char*>(path));
  return XmlDialogOk;
}

}  // namespace

CXMLArch::CXMLArch() : m_pSession(std::make_unique<CSession>()) {}

CXMLArch::~CXMLArch() {
  // An export ended by an exception: its temporary file is discarded, so
  // the target keeps what it held.
  if (m_pSession->output != nullptr) {
    m_pSession->output->CloseAndRelease();
    m_pSession->output.reset();
  }
  // The pool is shared, so this frees all texts registered in it, whoever registered them.
  TempTextPool().Empty();
}

// The buffer works both ways: it brings the proposed name and takes the chosen path.
int CXMLArch::ShowXmlSaveDialog(char* nameBuffer) {
  CFileDialog dialog(FALSE, kXmlExtension, nameBuffer,
                     OFN_ENABLESIZING | OFN_EXPLORER | OFN_CREATEPROMPT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     kXmlFilter);
  return RunXmlDialog(dialog, nameBuffer);
}

int CXMLArch::ShowXmlOpenDialog(char* nameBuffer) {
  CFileDialog dialog(TRUE, kXmlExtension, nullptr, OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     kXmlFilter);
  return RunXmlDialog(dialog, nameBuffer);
}

bool CXMLArch::ExportXmlDocument(CPlexarDoc* document, const char* path) {
  char nameBuffer[kNameBufferSize] = {};
  if (path == nullptr || *path == '\0') {
    CString title = document->m_Drawing.GetTitle();
    if (title.IsEmpty()) title = "untitled";
    std::snprintf(nameBuffer, sizeof nameBuffer, "%s.pxx", static_cast<const char*>(title));
    if (ShowXmlSaveDialog(nameBuffer) == XmlDialogCancelled) return false;
    path = nameBuffer;
  }
  CWaitCursor wait;
  CSession& session = *m_pSession;
  session.output = std::make_unique<CXmlOutputStream>(path);
  if (!session.output->IsOpen()) {
    // The stream is dropped before the throw, so the destructor finds nothing to close.
    session.output.reset();
    throw ErrOpenFile();
  }
  m_pDocument = document;
  WriteXmlDocument(document);
  const bool written = session.output->Commit();
  // The result is kept first, since the stream is gone after this; the members are reset before a
  // failed commit throws.
  session.output.reset();
  m_pDocument = nullptr;
  if (!written) throw ErrFatalError("The XML file could not be written.");
  return true;
}

void CXMLArch::BeginStringOutput(CPlexarDoc* document) {
  m_pSession->output = std::make_unique<CXmlOutputStream>(CXmlOutputStream::StringMode{});
  // Open raises the depth before it writes, so -1 puts the first element at depth 0.
  m_pSession->depth = -1;
  m_pDocument = document;
  m_pSession->document = document;
}

std::string CXMLArch::TakeStringOutput() {
  // The text is copied out before the stream is released. Without an output the answer is an empty
  // string.
  std::string text = m_pSession->output != nullptr ? m_pSession->output->String() : std::string();
  m_pSession->output.reset();
  return text;
}

// ---- Element forms ----

void CXMLArch::Open(const char* name, const std::string& attributes) {
  CSession& s = *m_pSession;
  // Depth is that of the innermost open element. From -1, Open writes at 0, a Leaf inside it at 1,
  // and Close writes at 0 and returns to -1.
  ++s.depth;
  s.output->WriteText(XmlIndent(s.depth)).WriteText("<").WriteText(name).WriteText(attributes).WriteText(">\n");
}

// The name is not checked against the one opened, so the caller must close elements in reverse
// order.
void CXMLArch::Close(const char* name) {
  CSession& s = *m_pSession;
  s.output->WriteText(XmlIndent(s.depth)).WriteText("</").WriteText(name).WriteText(">\n");
  --s.depth;
}

// Value and attributes are written as they come: the caller escapes them, and the attributes must
// bring their own leading blank. The depth stays unchanged.
void CXMLArch::Leaf(const char* name, const std::string& value, const std::string& attributes) {
  CSession& s = *m_pSession;
  s.output->WriteText(XmlIndent(s.depth + 1)).WriteText("<").WriteText(name).WriteText(attributes).WriteText(">");
  s.output->WriteText(value).WriteText("</").WriteText(name).WriteText(">\n");
}

void CXMLArch::Empty(const char* name, const std::string& attributes) {
  CSession& s = *m_pSession;
  s.output->WriteText(XmlIndent(s.depth + 1)).WriteText("<").WriteText(name).WriteText(attributes).WriteText("/>\n");
}

void CXMLArch::MultiLine(const char* name, const std::string& escapedText, const std::string& attributes) {
  Open(name, attributes);
  CSession& s = *m_pSession;
  s.output->WriteText(XmlIndent(s.depth + 1)).WriteText(escapedText).WriteText("\n");
  Close(name);
}

void CXMLArch::Base64Lines(const char* name, const unsigned char* data, std::size_t length,
                           const std::string& attributes) {
  Open(name, attributes);
  CSession& s = *m_pSession;
  const std::string indent = XmlIndent(s.depth + 1);
  CBase64Coder coder;
  // A line of 80 bytes makes 27 groups, or 108 characters, which fit in the 112.
  char line[112];
  // As 80 is not a multiple of 3, each full line ends in a pad, so a reader must accept pads in
  // the middle of the text. DecodeBase64Text and CBase64Coder::Decode both do.
  for (std::size_t at = 0; at < length; at += 80) {
    const int count = static_cast<int>(length - at < 80 ? length - at : 80);
    const int written = coder.Encode(data + at, line, count);
    // Encode writes no terminator, so the length is passed along with the line.
    s.output->WriteText(indent).WriteText(std::string_view(line, static_cast<std::size_t>(written))).WriteText("\n");
  }
  Close(name);
}

void CXMLArch::Mark(int index) {
  // An index outside 0 to 255 is ignored, which keeps the write inside the marks.
  if (index >= 0 && index < 256) m_pSession->colourMarks[index] = true;
}
