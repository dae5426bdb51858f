#include "tests/cli/JsonSamples.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>

#include "core/base/Texts.h"
#include "core/files/FileIo.h"

#ifdef _WIN32
#include <process.h>
#define CORVA_PROCESS_ID _getpid
#else
#include <unistd.h>
#define CORVA_PROCESS_ID getpid
#endif

namespace corva::test {

namespace {

namespace fs = std::filesystem;

// The value of an option given as "--name VALUE" or "--name=VALUE"; the last one counts, as for CLI11.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::string& strName)
{
    std::optional<std::string> value;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == strName && i + 1 < args.size()) {
            value = args[i + 1];
        } else if (args[i].rfind(strName + "=", 0) == 0) {
            value = args[i].substr(strName.size() + 1);
        }
    }
    return value;
}

bool Has(const std::vector<std::string>& args, const std::string& strArg)
{
    return std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), strArg) != args.end();
}

class CSampleFolder {
public:
    CSampleFolder(fs::path folder, const std::vector<std::string>& args, fs::path cwd)
        : m_folder(std::move(folder)), m_args(args), m_cwd(std::move(cwd))
    {
    }

    void KeepText(const std::string& strText, const char* pszKind) const
    {
        std::error_code ec;
        fs::create_directories(m_folder, ec);
        // Runs of parallel test processes keep apart by process id.
        static std::atomic<int> nNext{0};
        const std::string strName = std::to_string(CORVA_PROCESS_ID()) + "-" + std::to_string(++nNext);
        std::ofstream(m_folder / (strName + "-" + pszKind + ".json"), std::ios::binary) << strText;
        std::ofstream command(m_folder / (strName + ".args"), std::ios::binary);
        for (const std::string& strArg : m_args) {
            command << strArg << '\n';
        }
    }

    // A file a run named, relative to its working folder; "-" is a stream, kept by no one.
    void KeepFile(const std::optional<std::string>& path, const char* pszKind) const
    {
        if (!path || path->empty() || *path == "-") {
            return;
        }
        fs::path file = PathFromUtf8(*path);
        if (file.is_relative()) {
            file = (m_cwd.empty() ? fs::current_path() : m_cwd) / file;
        }
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            return;
        }
        std::ifstream in(file, std::ios::binary);
        KeepText(std::string(std::istreambuf_iterator<char>(in), {}), pszKind);
    }

private:
    fs::path m_folder;
    const std::vector<std::string>& m_args;
    fs::path m_cwd;
};

}  // namespace

void KeepJsonSamples(const std::vector<std::string>& args, const fs::path& cwd, const CliRun& run)
{
    const char* pszFolder = std::getenv("CORVA_JSON_SAMPLES_DIR");
    if (pszFolder == nullptr || *pszFolder == '\0' || args.empty()) {
        return;
    }
    const std::string& strCommand = args[0];
    static const std::vector<std::string> kCommands = {"build", "inspect", "verify", "diff", "extract", "replace", "check"};
    if (std::find(kCommands.begin(), kCommands.end(), strCommand) == kCommands.end()) {
        return;
    }
    const CSampleFolder samples(PathFromUtf8(pszFolder), args, cwd);
    // Help is text whatever else is asked for.
    if (Has(args, "--json") && !Has(args, "--help") && !Has(args, "-h") && !run.strOut.empty()) {
        samples.KeepText(run.strOut, "output");
    }
    // verify and diff read their inputs whole before they say "differs".
    const bool bRead = run.nExitCode == 0 ||
                       (run.nExitCode == 1 && (strCommand == "verify" || strCommand == "diff" || strCommand == "check"));
    if (!bRead) {
        return;
    }
    // What it was given (read) and what it wrote: build's manifest, replace's, extract's project.
    samples.KeepFile(OptionValue(args, "--project"), "project");
    samples.KeepFile(OptionValue(args, "--manifest"), "manifest");
    samples.KeepFile(OptionValue(args, "--manifest-out"), "manifest");
    samples.KeepFile(OptionValue(args, "--erase-map"), "erase_map");
    samples.KeepFile(OptionValue(args, "--policy"), "policy");
    samples.KeepFile(OptionValue(args, "--baseline"), "manifest");
    if (strCommand == "extract") {
        std::optional<std::string> dir = OptionValue(args, "--dir");
        if (!dir) {
            dir = OptionValue(args, "-d");
        }
        if (dir) {
            samples.KeepFile(*dir + "/" + texts::kExtractProjectName, "project");
        }
    }
}

}  // namespace corva::test
