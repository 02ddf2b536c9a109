// The XML output stream, indentation, value texts and the parse log.
#include "xml/writer/CXmlOutputStream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/CCell.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/Exceptions.h"
#include "xml/writer/CGigaBuffer.h"
#include "xml/writer/XmlCodePage.h"

namespace {

// The longest path the format's path field holds, less its terminator.
constexpr std::size_t kLongestXmlPath = 259;

// Text mode: every line feed becomes carriage return and line feed.
void AppendTextMode(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    // Callers pass bare line feeds: "a\n" comes out as the bytes 61 0D 0A. A carriage return
    // already in the text is not looked for, so "\r\n" would gain a second one.
    if (c == '\n') out += '\r';
    out += c;
  }
}

}  // namespace

CXmlOutputStream::CXmlOutputStream(const char* path) {
  if (path == nullptr || *path == '\0' || std::strlen(path) > kLongestXmlPath) return;
  m_Path = path;
  auto file = std::make_unique<CSafeSaveFile>();
  CFileException error;
  // The file is opened as binary because Put has already expanded the line ends. On failure the
  // local file object is destroyed and m_Open stays false, so later writes are dropped and the
  // caller has to ask IsOpen.
  if (!file->Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) return;
  m_File = std::move(file);
  m_Open = true;
}

CXmlOutputStream::CXmlOutputStream(StringMode) : m_StringMode(true) {}

CXmlOutputStream::~CXmlOutputStream() { Close(); }

// All the Write methods end here. String mode is tested first because such a stream has m_Open
// false and would otherwise lose its bytes. In file mode the expanded bytes gather in m_Pending
// until there are 65536 of them.
void CXmlOutputStream::Put(std::string_view bytes) {
  if (m_StringMode) {
    AppendTextMode(m_String, bytes);
    return;
  }
  if (!m_Open) return;
  AppendTextMode(m_Pending, bytes);
  if (m_Pending.size() >= kFlushAt) Flush();
}

CXmlOutputStream& CXmlOutputStream::WriteText(std::string_view text) {
  Put(text);
  return *this;
}

CXmlOutputStream& CXmlOutputStream::WriteInt(int value) {
  Put(CrtFormat("%d", value));
  return *this;
}

CXmlOutputStream& CXmlOutputStream::WriteUnsigned(unsigned value) {
  Put(CrtFormat("%u", value));
  return *this;
}

CXmlOutputStream& CXmlOutputStream::WriteDouble(double value) {
  Put(CrtFormat("%g", value));
  return *this;
}

void CXmlOutputStream::Flush() {
  if (!m_Open || m_File == nullptr || m_Pending.empty()) return;
  if (!m_Failed) {
    try {
      m_File->Write(m_Pending.data(), static_cast<UINT>(m_Pending.size()));
    } catch (const CException&) {
      // The safe-save file remembers the failure too, so Commit refuses.
      m_Failed = true;
    }
  }
  // The buffer is emptied after a failure as well, so it cannot grow while the rest of the
  // document is still being written. The dropped bytes do no harm to the target, since m_Failed
  // keeps Commit from publishing.
  m_Pending.clear();
}

bool CXmlOutputStream::Commit() {
  if (!m_Open || m_File == nullptr) return false;
  // The last part goes out first, because this write can also fail and set m_Failed, which decides
  // below whether the target is replaced at all.
  Flush();
  bool published = false;
  if (!m_Failed) {
    CFileException error;
    published = m_File->Commit(&error) != FALSE;
    if (!published) m_Failed = true;
  }
  Close();
  return published;
}

void CXmlOutputStream::Close() {
  if (m_File != nullptr) m_File->Close();
  m_Pending.clear();
  m_Open = false;
}

void CXmlOutputStream::CloseAndRelease() {
  Close();
  m_File.reset();
  // With both mode flags now false, Put ignores whatever follows; the text gathered in m_String
  // stays readable.
  m_StringMode = false;
}

std::string XmlIndent(int level) {
  // The depth can be -1 before the root is opened, and a negative level cast to size_t would ask
  // for an enormous string. Level 3 gives 12 spaces.
  if (level <= 0 || level > 200) return std::string();
  return std::string(static_cast<std::size_t>(level) * 4, ' ');
}

std::string EscapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // XML 1.0 forbids these control characters even as character references, so they can only
        // be dropped. The cast matters where char is signed: the bytes of a multi-byte UTF-8
        // character would be negative there and would be dropped too.
        if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

std::string AnsiToXmlText(std::string_view text) {
  // Most values are numbers and plain words, the same bytes in every page
  // the program converts from.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return EscapeXmlText(text);
  std::string utf8;
  if (!AnsiToUtf8(utf8, text)) return std::string();
  return EscapeXmlText(utf8);
}

// The result points either into buffer or into the temporary pool, so the caller must not free it
// and must be ready for null.
const char* CellValueText(const CCell& cell, int valueType, char* buffer) {
  std::string text;
  switch (valueType) {
    case XmlInteger:
      // The cast cuts toward zero: 2.9 gives "2" and -2.9 gives "-2".
      text = CrtFormat("%i", static_cast<int>(cell.GetDouble()));
      break;
    case XmlText: {
      const CString value = cell.GetText();
      if (value.IsEmpty()) return nullptr;
      // value is destroyed on return, so its characters have to be copied to somewhere that
      // outlives this call.
      return TempTextPool().Copy(value);
    }
    case XmlBoolean:
      text = cell.GetDouble() != 0.0 ? "TRUE" : "FALSE";
      break;
    case XmlByte:
      text = CrtFormat("%i", static_cast<int>(static_cast<unsigned char>(cell.GetDouble())));
      break;
    case XmlDouble:
      text = CrtFormat("%.10f", cell.GetDouble());
      break;
    default:
      text = "ERR:UNKNOWN_DATA_TYPE";
  }
  // At most 800 bytes are copied, which leaves the last of the 801 for the terminator.
  const std::size_t length = text.size() < XmlValueBufferSize - 1 ? text.size() : XmlValueBufferSize - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return buffer;
}

// ---- Parse log ----

namespace {
const char kStartLine[] = "------------------------- Start logging -------------------------\n";
const char kFinishLine[] = "------------------------- Finish logging ------------------------\n";

void WriteLogBytes(FILE* file, std::string_view text) {
  std::string out;
  AppendTextMode(out, text);
  std::fwrite(out.data(), 1, out.size(), file);
}

// Makes each missing folder of path, owner-only as state folders are.
void MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the leading slash: "/a/b/c" makes "/a", then "/a/b", and the
  // call after the loop makes "/a/b/c". Results are ignored because an existing folder is reported
  // as an error too; a folder that could not be made shows up when StartLog opens the file.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  ::mkdir(path.c_str(), 0700);
}
}  // namespace

CXmlParseLog::~CXmlParseLog() { CloseLog(); }

std::string CXmlParseLog::Folder() const {
  if (!m_Folder.empty()) return m_Folder;
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only an absolute path is accepted; a relative one would make the log depend on the current
  // folder.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/tessivo";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.local/state/tessivo";
}

bool CXmlParseLog::StartLog(char* nameBuffer) {
  if (nameBuffer == nullptr || nameBuffer[0] == '\0') return false;
  const std::string folder = Folder();
  MakeFolders(folder);
  // "_xmlparse.log" is followed by "0xmlparse.log", "1xmlparse.log" and so on to "9xmlparse.log",
  // so the default name gets at most eleven attempts. The change is made in the caller's buffer,
  // which thus tells the name in use.
  for (;;) {
    CloseLog();
    m_Path = folder + "/" + nameBuffer;
    m_File = std::fopen(m_Path.c_str(), "wb");
    if (m_File != nullptr) break;
    char& first = nameBuffer[0];
    if (first == '9') return false;
    first = first >= '0' && first <= '8' ? static_cast<char>(first + 1) : '0';
  }
  WriteLogBytes(m_File, kStartLine);
  return true;
}

CXmlParseLog& CXmlParseLog::WriteText(std::string_view text) {
  if (m_File != nullptr) WriteLogBytes(m_File, text);
  return *this;
}

CXmlParseLog& CXmlParseLog::WriteInt(int value) {
  if (m_File != nullptr) WriteLogBytes(m_File, CrtFormat("%d", value));
  return *this;
}

void CXmlParseLog::FinishLog() {
  if (m_File == nullptr) return;
  WriteLogBytes(m_File, kFinishLine);
  CloseLog();
}

bool CXmlParseLog::CloseLog() {
  if (m_File != nullptr) {
    std::fflush(m_File);
    std::fclose(m_File);
    // Clearing the pointer makes a second close harmless; the destructor closes again after
    // FinishLog.
    m_File = nullptr;
  }
  return true;
}

CXmlParseLog& XmlParseLog() {
  static CXmlParseLog log;
  return log;
}
