// The one way the commands create their dialogs: on the heap, null when the
// creation fails (the caller reports the lack of memory, string 33197).
// Tests put their own subclass of a dialog in its place through the
// dialog's factory, and can make creation fail as running out of memory
// would; the program sets neither.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <utility>

template <class Dialog>
class CDialogFactory {
 public:
  using Make = std::function<std::unique_ptr<Dialog>()>;
  // For tests: what CreateDialogOnHeap makes instead of the dialog; an
  // empty function restores the dialog itself.
  static void SetMake(Make make) { MakeSlot() = std::move(make); }
  static const Make& GetMake() { return MakeSlot(); }
  // For tests: every creation fails while set.
  static void SetCreationFails(bool fails) { FailsSlot() = fails; }
  static bool CreationFails() { return FailsSlot(); }

 private:
  static Make& MakeSlot() {
    static Make make;
    return make;
  }
  static bool& FailsSlot() {
    static bool fails = false;
    return fails;
  }
};

template <class Dialog, class... Args>
std::unique_ptr<Dialog> CreateDialogOnHeap(Args&&... args) {
  if (CDialogFactory<Dialog>::CreationFails()) return nullptr;
  try {
    if (const auto& make = CDialogFactory<Dialog>::GetMake()) return make();
    return std::make_unique<Dialog>(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
