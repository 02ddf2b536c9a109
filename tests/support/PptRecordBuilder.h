// Presentation fixtures for the import's tests: records spelled out field
// by field, a "PowerPoint Document" stream assembled from persist objects
// with its directory and user edit, and a compound file holding it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/CPropertyDictionary.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySet.h"
#include "storage/SotObject.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"

namespace ppt {

using Bytes = std::vector<std::uint8_t>;

inline Bytes U16(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  return out;
}

inline Bytes U32(std::initializer_list<std::int64_t> values) {
  Bytes out;
  for (std::int64_t v : values)
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
  return out;
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A header with any length, for damaged records.
inline Bytes Header(int version, int instance, int type, std::uint32_t length) {
  return Join({U16({(instance << 4) | version, type}), U32({length})});
}

inline Bytes Atom(int type, const Bytes& body, int instance = 0) {
  return Join({Header(0, instance, type, static_cast<std::uint32_t>(body.size())), body});
}

inline Bytes Container(int type, std::initializer_list<Bytes> children, int instance = 0) {
  const Bytes body = Join(children);
  return Join({Header(0xF, instance, type, static_cast<std::uint32_t>(body.size())), body});
}

inline Bytes Container(int type, const std::vector<Bytes>& children, int instance = 0) {
  Bytes body;
  for (const Bytes& child : children) body.insert(body.end(), child.begin(), child.end());
  return Join({Header(0xF, instance, type, static_cast<std::uint32_t>(body.size())), body});
}

// persistRef, flags, text count, slide id and the reserved word.
inline Bytes SlidePersistAtom(int persistRef, int slideId) {
  return Atom(1011, U32({persistRef, 0, 0, slideId, 0}));
}

// Slide, notes and zoom sizes, the master references, the first slide
// number, the slide size type and the four flag bytes.
inline Bytes DocumentAtom(int notesMaster = 0, int handoutMaster = 0, int sizeType = 0, int width = 5760,
                          int height = 4320) {
  return Atom(1001, Join({U32({width, height, 4320, 5760, 1, 2, notesMaster, handoutMaster}),
                          U16({1, sizeType}), Bytes{0, 0, 1, 0}}));
}

// Layout, placeholder ids, master id, notes id, flags and the unused word.
inline Bytes SlideAtom(int masterId, int flags, int notesId = 0) {
  return Atom(1007, Join({U32({0, 0, 0, masterId, notesId}), U16({flags, 0})}));
}

inline Bytes ColorScheme(std::initializer_list<std::int64_t> colours, int instance = 0) {
  return Atom(2032, U32(colours), instance);
}

// A drawing whose FDG atom names the drawing id by its instance.
inline Bytes Drawing(int drawingId, std::initializer_list<Bytes> shapes = {}) {
  std::vector<Bytes> children{Atom(0xF008, U32({0, 0}), drawingId)};
  children.insert(children.end(), shapes.begin(), shapes.end());
  return Container(1036, {Container(0xF002, children)});
}

// A "PowerPoint Document" stream: the persist objects (ids 1, 2, ...) in
// order, a directory naming them and a user edit whose document reference
// is documentRef.
struct Deck {
  std::vector<Bytes> persist;
  int documentRef = 1;
  // Extra records placed before the objects (offsets move accordingly).
  Bytes prefix;

  Bytes Build() const {
    Bytes out = prefix;
    std::vector<std::int64_t> offsets;
    for (const Bytes& object : persist) {
      offsets.push_back(static_cast<std::int64_t>(out.size()));
      out.insert(out.end(), object.begin(), object.end());
    }
    Bytes directory = U32({static_cast<std::int64_t>(persist.size()) << 20 | 1});
    for (std::int64_t offset : offsets) {
      const Bytes word = U32({offset});
      directory.insert(directory.end(), word.begin(), word.end());
    }
    const auto directoryOffset = static_cast<std::int64_t>(out.size());
    const Bytes atom = Atom(6002, directory);
    out.insert(out.end(), atom.begin(), atom.end());
    const Bytes edit = Atom(4085, Join({U32({0, 0x03000000, 0, directoryOffset, documentRef,
                                              static_cast<std::int64_t>(persist.size())}),
                                        U16({1, 0})}));
    out.insert(out.end(), edit.begin(), edit.end());
    return out;
  }
};

// Writes a compound file with the document stream and, when given, the
// pictures stream and a document summary naming a slide count (below 0:
// none; a summary stream of garbage when summaryBytes is given).
using Hyperlinks = std::vector<std::pair<std::string, std::string>>;

// The "_PID_HLINKS" value: a blob of six elements per link (four integers,
// then the target and location as 8-bit strings).
inline Bytes HyperlinkBlob(const Hyperlinks& links) {
  auto text = [](const std::string& s) {
    Bytes out = U32({30, static_cast<std::int64_t>(s.size() + 1)});
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
    return out;
  };
  Bytes elements = U32({static_cast<std::int64_t>(links.size() * 6)});
  for (const auto& [target, location] : links)
    elements = Join({elements, U32({3, 1, 3, 2, 3, 0, 3, 5}), text(target), text(location)});
  return Join({U32({0x41, static_cast<std::int64_t>(elements.size())}), elements});
}

inline void WritePresentation(const std::string& path, const Bytes& document, const Bytes* pictures = nullptr,
                              int summarySlides = -1, const Bytes* summaryBytes = nullptr,
                              const Hyperlinks* hyperlinks = nullptr) {
  // Held by reference: the last release writes the file.
  CRef<SvStorage> out(new SvStorage(path.c_str(), 0x080A, 0));
  auto write = [&out](const char* name, const Bytes& bytes) {
    std::unique_ptr<SvStorageStream> stream(out->OpenStream(name, 0x0803, 0));
    if (stream == nullptr) return;
    stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream->Commit();
  };
  write("PowerPoint Document", document);
  if (pictures != nullptr) write("Pictures", *pictures);
  if (summarySlides >= 0 || hyperlinks != nullptr) {
    CPropertySetWriter writer(*out.Get(), PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
    CPropertySection section(FMTID_DOCUMENT_SUMMARY_INFORMATION);
    const Bytes count = U32({3, summarySlides});  // type VT_I4, value
    if (summarySlides >= 0) section.SetProperty(7, count.data(), static_cast<std::uint32_t>(count.size()));
    writer.AddSection(section);
    CPropertySection user(FMTID_USER_DEFINED_PROPERTIES);
    if (hyperlinks != nullptr) {
      CPropertyDictionary names;
      names.SetName(2, "_PID_HLINKS");
      user.SetDictionary(names);
      const Bytes blob = HyperlinkBlob(*hyperlinks);
      user.SetProperty(2, blob.data(), static_cast<std::uint32_t>(blob.size()));
      writer.AddSection(user);
    }
    writer.Write();
  }
  if (summaryBytes != nullptr) write(PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION, *summaryBytes);
  out->Commit();
}

}  // namespace ppt

namespace ppt {

// A shape container's records.
inline Bytes ShapeAtom(int type, std::uint32_t flags, int id = 1024) { return Atom(0xF00A, U32({id, flags}), type); }
// Top, left, right, bottom in master units.
inline Bytes ClientAnchor(int top, int left, int right, int bottom) {
  return Atom(0xF010, U16({top, left, right, bottom}));
}
inline Bytes ChildAnchor(int left, int top, int right, int bottom) {
  return Atom(0xF00F, U32({left, top, right, bottom}));
}
// A property table: (id, value) entries, then the complex data.
inline Bytes Properties(std::initializer_list<std::pair<int, std::uint32_t>> entries, const Bytes& complex = {}) {
  Bytes body;
  for (const auto& [id, value] : entries) {
    const Bytes one = Join({U16({id}), U32({value})});
    body.insert(body.end(), one.begin(), one.end());
  }
  body.insert(body.end(), complex.begin(), complex.end());
  return Atom(0xF00B, body, static_cast<int>(entries.size()));
}
inline Bytes TextChars(const std::u16string& text) {
  Bytes body;
  for (char16_t c : text) {
    const Bytes one = U16({c});
    body.insert(body.end(), one.begin(), one.end());
  }
  return Atom(4000, body);
}
// The drawing's top group: the patriarch's own record, then the shapes.
inline Bytes TopGroup(std::initializer_list<Bytes> shapes) {
  std::vector<Bytes> children{Container(0xF004, {Atom(0xF009, U32({0, 0, 0, 0})), ShapeAtom(0, 0x5, 1024)})};
  children.insert(children.end(), shapes.begin(), shapes.end());
  return Container(0xF003, children);
}

}  // namespace ppt

namespace ppt {

// A shape's click action: the program text (a CString) when given, then
// the InteractiveInfoAtom with its action, jump and hyperlink.
inline Bytes ClickAction(int action, int jump, int hyperlinkId = 0, int hyperlinkType = 0,
                         const std::u16string& program = u"") {
  std::vector<Bytes> children;
  if (!program.empty()) {
    Bytes text;
    for (char16_t c : program) text = Join({text, U16({c})});
    children.push_back(Atom(4026, text));
  }
  children.push_back(Atom(4083, Join({U32({0, hyperlinkId}), Bytes{static_cast<std::uint8_t>(action), 0,
                                                                    static_cast<std::uint8_t>(jump), 0,
                                                                    static_cast<std::uint8_t>(hyperlinkType), 0, 0, 0}})));
  return Container(0xF011, {Container(4082, children)});
}

// The object list pairing each hyperlink of the summary, in order, with
// an id.
inline Bytes ExObjList(std::initializer_list<int> ids) {
  std::vector<Bytes> children{Atom(1034, U32({static_cast<std::int64_t>(ids.size())}))};
  for (int id : ids) children.push_back(Container(4055, {Atom(4051, U32({id}))}));
  return Container(1033, children);
}

}  // namespace ppt
