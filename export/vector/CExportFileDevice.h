// CExportFileDevice: an export device with its output file and the
// document's bounding box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "export/vector/CExportDevice.h"

class CSafeSaveFile;

class CExportFileDevice : public CExportDevice {
 public:
  explicit CExportFileDevice(const char* name);
  ~CExportFileDevice() override;

  void SetFileName(const char* path) { m_fileName = path != nullptr ? path : ""; }
  const std::string& GetFileName() const { return m_fileName; }

  // Starts the new file as text: every "\n" written is stored as CR LF. The
  // data goes to a temporary file beside the target, which CloseFile puts
  // in place. 1, or -1 when it cannot be created.
  int OpenFile();
  // Publishes the file: 0, or -1 when none is open or any write or the
  // commit failed, in which case the target is left as it was.
  int CloseFile();
  // Drops the new data, leaving the target as it was.
  void DiscardFile();
  bool IsFileOpen() const { return m_file != nullptr; }
  bool HasWriteError() const { return m_writeFailed; }

  // Text written as is, but for the line ends.
  void Write(std::string_view text);
  // Formatted with the C-runtime rules that ignore the locale, except that
  // every "%g" number goes through exportnumbers::FixedNumber with the
  // device's number limit.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Bytes written so far, line ends counted as stored.
  std::uint64_t Tell() const { return m_written; }

  void SetBoundingBox(double left, double bottom, double right, double top);
  double GetBoxLeft() const { return m_boxLeft; }
  double GetBoxBottom() const { return m_boxBottom; }
  double GetBoxRight() const { return m_boxRight; }
  double GetBoxTop() const { return m_boxTop; }

 protected:
  // The largest magnitude a "%g" number is written with.
  void SetNumberLimit(double limit) { m_numberLimit = limit; }

 private:
  void Flush();

  std::string m_fileName = "default.ps";
  std::unique_ptr<CSafeSaveFile> m_file;
  std::string m_pending;
  std::uint64_t m_written = 0;
  bool m_writeFailed = false;
  double m_numberLimit = 1000000.0;
  double m_boxLeft = -1e13;
  double m_boxBottom = -1e13;
  double m_boxRight = 1e13;
  double m_boxTop = 1e13;
};
