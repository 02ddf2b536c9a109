// Fuzz target: a sequence of the map's own commands, three bytes a step
// (the step kind's place in the harness's table, then its two numbers),
// played into a real map window; the document must undo to its first bytes,
// redo to its last and come back unchanged from a save and an open. The
// Branches masters are read from the folder TESSIVO_BRANCHES_FOLDER names,
// the Central Theme sets from the program's folder above it, and the
// picture the Picture kind inserts from the file TESSIVO_PICTURE names.
// Kinds the harness draws at weight 0 have an open fault of their own and
// are left out here too, so that a run looks past them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/shell/RegistryStore.h"
#include "tests/support/RoundTripSteps.h"

namespace {

// Steps a single input may hold: the undo list keeps them all.
constexpr std::size_t kMostSteps = 40;

// The window and session every input plays into; they close at exit, so
// that the leak check at the end sees every window they made go again.
struct Shared {
  std::unique_ptr<round_trip::MapWindow> window;
  std::unique_ptr<round_trip::Session> session;
};

round_trip::Session* SharedSession() {
  static Shared shared = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The settings store is made first so that it is gone only after the
    // window: closing the window's bars at exit writes their places to it,
    // and a store first made by a later input was destroyed before them.
    AfxGetRegistryStore();
    const char* folder = std::getenv("TESSIVO_BRANCHES_FOLDER");
    Shared made;
    made.window = std::make_unique<round_trip::MapWindow>(folder != nullptr ? folder : "");
    if (!made.window->Ready()) {
      std::fprintf(stderr, "editsequence: no Branches masters; set TESSIVO_BRANCHES_FOLDER\n");
      std::abort();
    }
    std::string program = folder;
    while (!program.empty() && program.back() == '/') program.pop_back();
    made.window->m_ProgramFolder = program.substr(0, program.find_last_of('/'));
    if (const char* picture = std::getenv("TESSIVO_PICTURE")) made.window->m_PicturePath = picture;
    made.session = std::make_unique<round_trip::Session>(*made.window);
    made.session->Kinds() = round_trip::DefaultStepKinds();
    return made;
  }();
  return shared.session.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  round_trip::Session& session = *SharedSession();
  round_trip::Steps steps = round_trip::FromBytes(session.Kinds(), data, size, kMostSteps);
  std::erase_if(steps, [&session](const round_trip::Step& step) {
    for (const round_trip::StepKind& kind : session.Kinds())
      if (kind.name == step.kind) return kind.weight == 0;
    return false;
  });
  const round_trip::Session::Failure failure = session.Run(steps);
  if (failure.Failed()) {
    std::fprintf(stderr, "editsequence: %s failed\n%s\nsteps: %s\n", failure.check.c_str(), failure.detail.c_str(),
                 round_trip::Describe(steps).c_str());
    std::abort();
  }
  return 0;
}
