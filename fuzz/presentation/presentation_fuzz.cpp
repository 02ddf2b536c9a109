// Fuzz target: arbitrary bytes as a presentation's "PowerPoint Document"
// stream, read by the first pass and then imported whole from a compound
// file into a document without a window, the same bytes standing for its
// "Pictures" stream.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"
#include "exchange/presentation/PptFirstPass.h"
#include "platform/base/IPrompt.h"
#include "storage/CMemoryStream.h"
#include "storage/SotObject.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"

namespace {

struct QuietPresentationPrompt : IPrompt {
  int ShowMessage(const CString&, const CString&, UINT) override { return 1; }
};

std::string WriteCompoundFile(const std::uint8_t* data, std::size_t size) {
  char path[] = "/tmp/presentation-fuzz-XXXXXX";
  const int handle = mkstemp(path);
  if (handle < 0) return std::string();
  close(handle);
  unlink(path);
  CRef<SvStorage> out(new SvStorage(path, 0x080A, 0));
  // The same bytes serve as the pictures stream, so that a seed's picture
  // store can point at picture records it carries before its slides.
  for (const char* name : {"PowerPoint Document", "Pictures"}) {
    SvStorageStream* stream = out->OpenStream(name, 0x0803, 0);
    if (stream != nullptr) {
      stream->Write(data, static_cast<std::uint32_t>(size));
      stream->Commit();
      delete stream;
    }
  }
  out->Commit();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietPresentationPrompt prompt;
  SetPrompt(&prompt);
  std::vector<std::uint8_t> copy(data, data + size);
  CMemoryStream stream(copy.data(), static_cast<std::uint32_t>(copy.size()), STG_READ);
  CPptFirstPass pass;
  pass.Run(stream);

  const std::string path = WriteCompoundFile(data, size);
  if (!path.empty()) {
    CPlexarDoc document;
    document.CreateDefaultPage();
    {
      CPowerPointImporter importer(&document, path.c_str());
      importer.Run();
      // The shape scans the import itself does not call, at the stream's
      // start and at the first record's body.
      if (importer.IsReadable()) {
        const auto length = static_cast<std::uint32_t>(size);
        for (std::uint32_t at : {0u, 8u}) {
          int width = 0, height = 0;
          RECT rect{};
          importer.SeekDocumentStream(at);
          importer.HasPictureFill(length);
          importer.GetShapeSize(length, width, height);
          importer.PrescanShapeAt(length);
          importer.HasPlaceholder(length);
          importer.GetGroupAnchor(rect, length);
          importer.SkipToDrawings(length);
        }
      }
    }
    unlink(path.c_str());
  }
  SetPrompt(nullptr);
  return 0;
}
