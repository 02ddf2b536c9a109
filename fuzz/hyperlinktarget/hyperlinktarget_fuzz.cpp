// Fuzz target: the target texts of program links from received documents,
// through the split into program and parameters, the path resolution and
// the opening itself, with a recording launcher and program starter. The
// first byte chooses the document's folder and whether the user agrees.
// Nothing may crash or hang, the stored text must be unchanged afterwards,
// no program may start before the user agreed to exactly its command, and
// the desktop opener may get only what opens without asking or what the
// user agreed to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/ProgramStarter.h"
#include "view/mapview/LinkTargets.h"

namespace {

struct Agreement {
  bool agree = false;
  std::vector<std::string> asked;
};

class CheckingLauncher : public ILauncher {
 public:
  explicit CheckingLauncher(const Agreement& agreement) : m_agreement(agreement) {}
  bool Launch(const std::string& target) override {
    const bool agreed =
        m_agreement.agree && !m_agreement.asked.empty() && m_agreement.asked.back() == target;
    if (!agreed && ClassifyLaunchTarget(target) != LaunchKind::Safe) std::abort();
    return true;
  }

 private:
  const Agreement& m_agreement;
};

class CheckingStarter : public IProgramStarter {
 public:
  explicit CheckingStarter(const Agreement& agreement) : m_agreement(agreement) {}
  int Start(const std::string& program, const std::vector<std::string>& arguments) override {
    if (!m_agreement.agree || m_agreement.asked.empty() ||
        m_agreement.asked.back() != DescribeCommand(program, arguments))
      std::abort();
    return 0;
  }

 private:
  const Agreement& m_agreement;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kFolders[] = {"", "C:\\Maps", "\\\\srv\\share\\maps", "maps\\sub"};
  const CString folder = kFolders[data[0] % 4];
  Agreement agreement;
  agreement.agree = (data[0] & 4) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const CString stored(bytes.c_str(), static_cast<int>(bytes.size()));

  CheckingLauncher launcher(agreement);
  CheckingStarter starter(agreement);
  SetLauncher(&launcher);
  SetProgramStarter(&starter);
  SetLaunchConfirmation([&agreement](const std::string& command) {
    agreement.asked.push_back(command);
    return agreement.agree;
  });

  CString file;
  CString parameters;
  (void)IsAbsoluteLinkTarget(stored);
  SplitProgramTarget(stored, file, parameters);
  (void)ResolveLinkTarget(folder, stored);
  (void)SplitArguments(parameters.Str());
  (void)OpenProgramLink(folder, stored);
  (void)WebAddressForBrowser(stored.Str());

  SetLaunchConfirmation(nullptr);
  SetProgramStarter(nullptr);
  SetLauncher(nullptr);
  if (stored.Str() != bytes) std::abort();
  return 0;
}
