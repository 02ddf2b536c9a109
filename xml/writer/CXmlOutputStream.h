// The XML writer's output stream, the text forms of values, and the
// reader's parse log.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/CString.h"

class CCell;
class CSafeSaveFile;

// Writes bytes unchanged but for line feeds, which reach the file as
// carriage return and line feed; numbers are formatted as the original
// runtime did, whatever the locale. A file stream writes through the safe
// save: nothing replaces the target until Commit succeeds after a run
// without write errors, and closing without Commit leaves the target as it
// was and no temporary file behind.
class CXmlOutputStream {
 public:
  struct StringMode {};
  // A file stream on path; a null or empty path, or one longer than 259
  // characters, leaves it closed (IsOpen false, writes ignored).
  explicit CXmlOutputStream(const char* path);
  // A stream into a string (String()).
  explicit CXmlOutputStream(StringMode);
  ~CXmlOutputStream();
  CXmlOutputStream(const CXmlOutputStream&) = delete;
  CXmlOutputStream& operator=(const CXmlOutputStream&) = delete;

  bool IsOpen() const { return m_Open; }
  bool IsStringMode() const { return m_StringMode; }
  // Whether a write or flush has failed since the stream opened.
  bool HasFailed() const { return m_Failed; }

  CXmlOutputStream& WriteText(std::string_view text);
  CXmlOutputStream& WriteInt(int value);             // "%d"
  CXmlOutputStream& WriteUnsigned(unsigned value);   // "%u"
  CXmlOutputStream& WriteDouble(double value);       // "%g"

  // Hands what is buffered to the file; a failure is remembered.
  void Flush();
  // Publishes the file: true only when every write succeeded and the
  // file replaced its target. The stream is closed afterwards either way.
  bool Commit();
  // Closes the file; without a Commit before, the new data is discarded.
  void Close();
  // Close, then releases the stream object; writes are ignored after.
  void CloseAndRelease();

  const std::string& String() const { return m_String; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  void Put(std::string_view bytes);

  std::string m_Path;
  bool m_Open = false;
  bool m_StringMode = false;
  bool m_Failed = false;
  std::unique_ptr<CSafeSaveFile> m_File;
  std::string m_Pending;
  std::string m_String;
};

// Four spaces per level; none above level 200.
std::string XmlIndent(int level);

// The five entities for & < > " '; bytes below 32 other than tab, LF and CR
// dropped.
std::string EscapeXmlText(std::string_view text);
// ANSI to UTF-8, then escaped; empty for an empty or refused text.
std::string AnsiToXmlText(std::string_view text);

// The value types of cells as the writer names them.
enum XmlValueType { XmlInteger = 0, XmlText = 1, XmlBoolean = 2, XmlByte = 3, XmlDouble = 4 };
constexpr std::size_t XmlValueBufferSize = 801;
// The value text of a cell: numbers and booleans in buffer (at least 801
// bytes), a text as a copy in the temporary text pool, null for an empty
// text; "ERR:UNKNOWN_DATA_TYPE" for a type outside 0 to 4.
const char* CellValueText(const CCell& cell, int valueType, char* buffer);

// The reader's log of warnings and errors. It lives in the per-user state
// folder ($XDG_STATE_HOME/tessivo, else ~/.local/state/tessivo), made when
// missing, never wherever a dialog left the current folder.
class CXmlParseLog {
 public:
  static constexpr const char* DefaultName = "_xmlparse.log";
  static constexpr std::size_t NameBufferSize = 260;

  CXmlParseLog() = default;
  ~CXmlParseLog();
  CXmlParseLog(const CXmlParseLog&) = delete;
  CXmlParseLog& operator=(const CXmlParseLog&) = delete;

  // Opens the log under the name in nameBuffer (closing an open one first)
  // and writes the start line. When the file cannot be opened, the name's
  // first character is replaced in place ("0" for a letter, the next digit
  // for "0" to "8") and the next name tried; "9" gives up with false.
  bool StartLog(char* nameBuffer);
  bool IsOpen() const { return m_File != nullptr; }
  CXmlParseLog& WriteText(std::string_view text);
  CXmlParseLog& WriteInt(int value);
  // The finish line, then CloseLog; nothing when not open.
  void FinishLog();
  bool CloseLog();

  // The folder the log is written in; tests set their own.
  void SetFolder(const std::string& folder) { m_Folder = folder; }
  std::string Folder() const;
  // The path of the name last opened; empty before.
  const std::string& OpenedPath() const { return m_Path; }

 private:
  FILE* m_File = nullptr;
  std::string m_Folder;
  std::string m_Path;
};

// The one log of the program.
CXmlParseLog& XmlParseLog();
