#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/base/InputError.h"
#include "core/base/ShownText.h"
#include "core/dialog/CorvaLogic.h"
#include "core/dialog/HeadlessDialog.h"
#include "core/files/FileIo.h"
#include "core/project/BuildDriver.h"
#include "core/project/ProjectFile.h"
#include "fuzz/FuzzSupport.h"

// Any bytes as a project file: reading it either gives choices or refuses with a CInputError
// (no other exception leaves the reader), whose one line of valid UTF-8 names the project and
// something in it. A project that reads is replayed on the headless window up to, not including,
// the output button, which writes nothing and leaves the project's folder as it was.

using namespace corva;
namespace fs = std::filesystem;

namespace {

// Names and sizes of everything under the folder.
using Listing = std::map<std::string, std::uintmax_t>;

// The project and the row files its seeds name, per process so that parallel fuzzers do not meet.
class CProjectFolder {
public:
    CProjectFolder()
    {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        m_root = base / ("corva-fuzz-project-" + std::to_string(::getpid()));
        fs::remove_all(m_root, ec);
        fs::create_directories(m_root / "bin");
        const std::pair<const char*, std::size_t> kFiles[] = {
            {"bin/a.bin", 0x100}, {"bin/b.bin", 36}, {"bin/c.bin", 4129}, {"fb.bin", 64}, {"empty.bin", 0}};
        for (const auto& [pszName, nSize] : kFiles) {
            std::ofstream(m_root / pszName, std::ios::binary) << std::string(nSize, '\x5A');
        }
    }
    ~CProjectFolder()
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    CProjectFolder(const CProjectFolder&) = delete;
    CProjectFolder& operator=(const CProjectFolder&) = delete;

    std::string WriteProject(const std::uint8_t* pData, std::size_t nSize) const
    {
        const fs::path project = m_root / "p.json";
        std::ofstream out(project, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
        FUZZ_CHECK(static_cast<bool>(out));
        return Utf8FromPath(project);
    }

    Listing List() const
    {
        Listing listing;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_root)) {
            std::error_code ec;
            listing[entry.path().string()] = entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
        }
        return listing;
    }

private:
    fs::path m_root;
};

void CheckRefusal(const std::string& strProject, const CInputError& error)
{
    // "<project>: <what>" on one line of UTF-8, and the what is not empty, in either language.
    for (const Language language : {Language::English, Language::Chinese}) {
        const std::string strMessage = error.Message(language);
        const bool bSound = FirstNonUtf8Byte(strMessage) == std::string::npos && strMessage.find('\n') == std::string::npos &&
                            strMessage.rfind(strProject + ": ", 0) == 0 && strMessage.size() > strProject.size() + 2;
        if (!bSound) {
            std::fprintf(stderr, "message: %s\n", ShownText(strMessage).c_str());
        }
        FUZZ_CHECK(bSound);
    }
}

void Replay(const BuildChoices& choices)
{
    CHeadlessDialog dialog;
    const BuildReport report = CBuildDriver(dialog.Window(), dialog.Logic()).Run(choices, ReplayEnd::BeforeOutput);
    FUZZ_CHECK(report.outcome != BuildOutcome::Written);
    for (const std::string& strMessage : dialog.Window().Messages()) {
        FUZZ_CHECK(FirstNonUtf8Byte(strMessage) == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const CProjectFolder s_folder;
    const std::string strProject = s_folder.WriteProject(pData, nSize);
    const Listing before = s_folder.List();
    BuildChoices choices;
    try {
        choices = ChoicesFromProject(LoadProjectFile(strProject));
    } catch (const CInputError& error) {
        CheckRefusal(strProject, error);
        return 0;
    }
    Replay(choices);
    FUZZ_CHECK(s_folder.List() == before);
    return 0;
}
