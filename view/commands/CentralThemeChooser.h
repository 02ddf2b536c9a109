// How Change Central Theme Image reaches the central-theme image chooser:
// the libraries subsystem registers one when it starts; until then the
// command stays disabled.
#pragma once

class CMapObject;
class CPlexarDoc;
class CPlexarView;

class ICentralThemeChooser {
 public:
  virtual ~ICentralThemeChooser() = default;
  // Runs the chooser modally for the view and its document. On OK answers
  // the object it built, which the caller owns from then on; null for
  // Cancel or when nothing was chosen.
  virtual CMapObject* ChooseImage(CPlexarView* view, CPlexarDoc* document) = 0;
};

// Answers the chooser registered before; null unregisters.
ICentralThemeChooser* SetCentralThemeChooser(ICentralThemeChooser* chooser);
// Null while none is registered.
ICentralThemeChooser* GetCentralThemeChooser();
