// The program's list of named map styles, the 23 built-in ones and the
// user's, which the style menu offers by index and the Format Map dialog
// edits, kept in the registry between runs.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CMapStyle;
struct HKEY__;

class CFormatMap {
 public:
  CFormatMap();
  virtual ~CFormatMap();
  CFormatMap(const CFormatMap&) = delete;
  CFormatMap& operator=(const CFormatMap&) = delete;

  int GetCount() const;
  // The first style of exactly this name (case-sensitive), or null.
  CMapStyle* FindByName(const char* name) const;
  // Index of the style of exactly this name, or -1.
  int IndexOf(const char* name) const;
  // Throws std::out_of_range for an index outside the list.
  CString GetName(int index) const;
  // The style at m_CurrentIndex; null when the index names none.
  CMapStyle* GetCurrent() const;
  // Advances m_CurrentIndex, wrapping to 0 at the end; answers the count.
  int SelectNext();
  // Stores a copy of style (pending changed marks included). A style of the
  // same name is replaced in its place; so is one whose name differs only
  // in letter case, because the registry keeps both under one sub-key, and
  // the copy's name is the one kept.
  void SetStyle(const CMapStyle& style);
  // Throws std::out_of_range for an index outside the list. The current
  // index follows its style down the list, or becomes -1 when that style is
  // the one removed.
  void RemoveAt(int index);

  // Writes every style to its sub-key of the format map's key, then
  // deletes the sub-keys of styles no longer in the list. When a style
  // cannot be written nothing is deleted, so a failing save loses no style
  // the registry held. False when the key could not be opened or a style
  // not written.
  bool SaveToRegistry() const;
  // Adds the styles kept in the registry; without the key, the 23 built-in
  // styles and then those of the older location that are not among them.
  void LoadFromRegistry();
  // Adds the styles of the older location whose names are not in the list.
  void ImportOldKey();
  // Reads the values of one open style sub-key into style. A value that is
  // missing, not of its stored type or not of its stored size leaves its
  // entry as it is; so does a face name longer than 255 bytes.
  static void ReadStyleValues(CMapStyle& style, HKEY__* key);

  // The style last chosen from the style menu; -1 for none. The style
  // commands and the Format Map dialog write it directly.
  int m_CurrentIndex = 0;

 private:
  // Adds every readable sub-key of an open key as a style, skipping those
  // whose names are already listed when skipListed is set.
  void ReadStyleKeys(HKEY__* key, bool skipListed);

  std::vector<std::unique_ptr<CMapStyle>> m_Styles;
};

// The one format map of the program, made before start-up and destroyed at
// exit.
CFormatMap& GetFormatMap();

// The format map's registry keys under HKEY_CURRENT_USER.
inline constexpr const char* FormatMapKey = "Software\\Brightfold\\Tessivo\\FormatMap";
inline constexpr const char* OldFormatMapKey = "Software\\Brightfold\\Plexar\\Tessivo\\FormatMap";
