#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/NumberText.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/dialog/HeadlessDialog.h"
#include "core/files/ByteSource.h"
#include "core/image/RecordDecode.h"
#include "core/project/BuildDriver.h"
#include "fuzz/BuildRecord.h"
#include "core/project/ImageExtract.h"
#include "core/project/ProjectFile.h"
#include "fuzz/ExpectedImage.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReplaceExpectation.h"
#include "fuzz/VerifyExpectations.h"

// A whole build through the headless window: random settings, small random row files, typed
// offsets, then more steps (files changed, deleted or replaced by folders, rows added and
// removed, offsets typed with and without Enter, timers, further builds). After every press of
// the output button: a success box means an image of exactly the stated length that inspects
// clean and a manifest that agrees with it and its row files, and the first build, which the
// driver runs as corva-cli does, verifies identical against the window read back as a project,
// its plan, as the replay gives it, equals the plan read from its manifest, both rendering the
// image, and a replace of one of its rows gives the bytes of a fresh build with the new file or
// stops; anything else means the output folder is as it was.

using namespace corva;
using corva::fuzz::CFuzzReader;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Relative path: the contents of a regular file; none for a folder or a named pipe, which is
// never opened here, since that would wait for a writer.
using Snapshot = std::map<std::string, std::pair<fs::file_type, std::optional<Bytes>>>;

// Layouts of up to 4 GiB are legal. The limit makes the huge ones fail as on a full disk, so an
// iteration stays fast and the failed write is checked like any other failure.
constexpr rlim_t kFileSizeLimit = rlim_t{2} << 20;
constexpr std::size_t kMaxFileSize = 12 * 1024;
constexpr std::size_t kMaxPrefix = 40;
constexpr int kMaxLaterSteps = 24;

constexpr std::size_t kFileSizes[] = {0, 1, 3, 4, 35, 36, 64, 0x100, 4127, 4128, 4129, 0x1100, 8223, 8224, 0x3000};
constexpr std::uint32_t kSysInfoSpecials[] = {0, 0x3C000, 0x1000, 0x2000, 0x10, 0x58, 0x80, 0x20000, 0xFFFFFF80, 0x80000000};
constexpr int kAcceptedAligns[] = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
constexpr int kRefusedAligns[] = {0, 1, 2, 3, 5, 12, 100, 8192, -4, 65536, 2147483647};
constexpr std::uint64_t kBurnImageStep = 4096;
constexpr std::size_t kBurnImageBytes = 32;

enum FileFlag : unsigned {
    kLeadUpdf = 1,           // begins with "UPDF": an R200 update file from row 3 on
    kHeaderCopyAt4096 = 2,   // bytes 0..31 again at 4096: a BurnImage header and its copy
    kHeaderCopyAt8192 = 4,
    kDamagedCopy = 8,        // the copies differ in one byte
};

// in/ holds the row files, out/ the images; per process, so parallel fuzzers do not meet.
class CFuzzFolder {
public:
    CFuzzFolder()
    {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        m_root = base / ("corva-fuzz-build-" + std::to_string(::getpid()));
    }
    ~CFuzzFolder()
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    CFuzzFolder(const CFuzzFolder&) = delete;
    CFuzzFolder& operator=(const CFuzzFolder&) = delete;

    void Reset()
    {
        fs::remove_all(m_root);
        fs::create_directories(In());
        fs::create_directories(Out());
    }
    fs::path In() const { return m_root / "in"; }
    fs::path Out() const { return m_root / "out"; }

private:
    fs::path m_root;
};

CFuzzFolder& Folder()
{
    static CFuzzFolder s_folder;
    return s_folder;
}

Bytes ReadAll(const fs::path& path)
{
    std::error_code ec;
    Bytes bytes(static_cast<std::size_t>(fs::file_size(path, ec)));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(!ec && in.gcount() == static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(static_cast<bool>(out));
}

Snapshot Snap(const fs::path& root)
{
    Snapshot snap;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string strName = entry.path().lexically_relative(root).string();
        const fs::file_type type = entry.symlink_status().type();
        snap[strName] = {type, type == fs::file_type::regular ? std::optional<Bytes>(ReadAll(entry.path())) : std::nullopt};
    }
    return snap;
}

Bytes MakeFileBytes(CFuzzReader& in, unsigned nSeed)
{
    const std::uint8_t bSize = in.Byte();
    const std::size_t nSize = bSize < 0x80 ? kFileSizes[bSize % std::size(kFileSizes)] : in.U16() % (kMaxFileSize + 1);
    const unsigned nFlags = in.Byte();
    const auto prefix = in.Bytes(in.Byte() % (kMaxPrefix + 1));
    Bytes bytes(nSize);
    std::uint32_t x = nSeed * 2654435761U + nFlags;
    for (std::uint8_t& b : bytes) {
        x = x * 1103515245U + 12345U;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    std::copy_n(prefix.begin(), std::min(prefix.size(), nSize), bytes.begin());
    if ((nFlags & kLeadUpdf) != 0 && nSize > 0) {
        std::memcpy(bytes.data(), "UPDF", std::min<std::size_t>(4, nSize));
    }
    for (const auto& [nFlag, nPos] : {std::pair{kHeaderCopyAt4096, std::size_t{4096}}, std::pair{kHeaderCopyAt8192, std::size_t{8192}}}) {
        if ((nFlags & nFlag) != 0 && nSize >= nPos + kBurnImageBytes) {
            std::memcpy(bytes.data() + nPos, bytes.data(), kBurnImageBytes);
            if ((nFlags & kDamagedCopy) != 0) {
                bytes[nPos + prefix.size() % kBurnImageBytes] ^= 1;
            }
        }
    }
    return bytes;
}

std::optional<std::uint32_t> SysInfoValue(CFuzzReader& in)
{
    switch (in.Byte() % 4) {
    case 0:
        return std::nullopt;
    case 1:
        return std::uint32_t{in.U16()} * 8;  // within 512 KiB, so the image stays small
    case 2:
        return in.Pick(kSysInfoSpecials);
    default:
        return in.U32();
    }
}

std::uint32_t OffsetValue(CFuzzReader& in)
{
    switch (in.Byte() % 3) {
    case 0:
        return std::uint32_t{in.U16()} * 4;
    case 1:
        return 0U - std::uint32_t{in.U16()};  // the row's end can wrap past 4 GiB
    default:
        return in.U32();
    }
}

int Alignment(CFuzzReader& in)
{
    const std::uint8_t b = in.Byte();
    return b < 0xC0 ? kAcceptedAligns[b % std::size(kAcceptedAligns)] : kRefusedAligns[b % std::size(kRefusedAligns)];
}

std::string FieldText(CFuzzReader& in)
{
    const auto bytes = in.Bytes(in.Byte() % 12);
    return std::string(bytes.begin(), bytes.end());
}

// The first multiple of 4096 where row 1's file repeats its first 32 bytes, as the build looks.
std::optional<std::uint64_t> BurnImageCopyPos(const Bytes& row1)
{
    for (std::uint64_t nPos = kBurnImageStep; nPos + kBurnImageBytes <= row1.size(); nPos += kBurnImageStep) {
        if (std::equal(row1.begin(), row1.begin() + kBurnImageBytes, row1.begin() + static_cast<std::ptrdiff_t>(nPos))) {
            return nPos;
        }
    }
    return std::nullopt;
}

// The image of a build that reported success, against the state the build left.
// Build -> extract -> build: the image's rows, each taken as it lies in the image, give the image
// again whenever extract would write a project; and that project, saved and read back, builds the
// same bytes with nothing else to go on.
void CheckRoundTrip(const CCorvaLogic& logic, const Bytes& image)
{
    ExtractLayout layout = LayoutOfMapInput(LayoutMapInputOf(logic));
    NameRowFiles(layout, "row%d.bin", "project.json");
    const fs::path folder = Folder().Out().parent_path() / "roundtrip";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (const ExtractRow& row : layout.rows) {
        const std::uint64_t nEnd = std::uint64_t{row.entry.dwOffset} + row.entry.dwSize;
        FUZZ_CHECK(nEnd <= image.size());
        paths.push_back((folder / row.strName).string());
        WriteAll(paths.back(), Bytes(image.begin() + row.entry.dwOffset, image.begin() + static_cast<std::ptrdiff_t>(nEnd)));
    }
    const CMemoryByteSource source(image);
    const RebuildComparison comparison = RebuildAndCompare(ChoicesForRows(layout, paths), layout, source, "row %d");
    if (!comparison.Same()) {
        return;
    }
    const fs::path project = folder / "project.json";
    WriteAll(project, [&] {
        const std::string strText = ProjectText(comparison.outcome.choices, folder.string());
        return Bytes(strText.begin(), strText.end());
    }());
    Bytes rebuilt;
    const CImageWriter::Sink sink = [&rebuilt](const std::uint8_t* pData, std::size_t nCount) {
        rebuilt.insert(rebuilt.end(), pData, pData + nCount);
        return true;
    };
    const RebuildOutcome outcome = Rebuild(ChoicesFromProject(LoadProjectFile(project.string())), {}, &sink, nullptr);
    FUZZ_CHECK(outcome.bBuilt && rebuilt == image);
}

void CheckImage(const CHeadlessWindow& wnd, const MergeState& st, const Bytes& image)
{
    const auto platform = static_cast<ChipPlatform>(wnd.GetCurSel(IDC_COMBO_PLATFORM));
    const auto mode = static_cast<PackMode>(wnd.GetCurSel(IDC_COMBO_PACKMODE));
    const int nLast = st.FileCount() - 1;
    const std::uint64_t nImageLength = st.m_hdr.dwImageLen;
    FUZZ_CHECK(nImageLength == st.RowEnd(nLast));
    FUZZ_CHECK(image.size() == nImageLength + (platform == ChipPlatform::R260 ? 4 : 0));
    for (int i = 0; i <= nLast; ++i) {
        FUZZ_CHECK(std::uint64_t{st.Entry(i).dwOffset} + st.Entry(i).dwSize <= nImageLength);
    }
    const fuzz::ExpectedImage expected = fuzz::MakeExpectedImage(st, platform, mode);
    const auto mismatch = std::mismatch(image.begin(), image.end(), expected.bytes.begin(), expected.bytes.end());
    if (mismatch.first != image.end()) {
        std::fprintf(stderr, "image differs from the expected bytes first at 0x%zx\n",
                     static_cast<std::size_t>(mismatch.first - image.begin()));
    }
    FUZZ_CHECK(image == expected.bytes);
    if (platform == ChipPlatform::R200) {
        FUZZ_CHECK(st.m_hdr.dwImageCrc == expected.dwImageCrc);
    }

    fuzz::BuiltLayout layout;
    layout.settings = {platform, mode, st.m_nSysInfoAddr, st.m_nSysInfoGap};
    const std::uint64_t nHeaderBytes = kImageHeaderFixedBytes + std::uint64_t{st.m_hdr.nFileCount} * sizeof(FileEntry);
    for (int i = 0; i <= nLast; ++i) {
        layout.bHeaderCovered = layout.bHeaderCovered || (st.Entry(i).dwSize != 0 && st.Entry(i).dwOffset < nHeaderBytes);
    }
    if (platform == ChipPlatform::R260 && st.m_bFastboot == 1) {
        layout.bBurnImage = true;
        const std::optional<std::uint64_t> nCopy = BurnImageCopyPos(ReadAll(st.m_strPath[0]));
        FUZZ_CHECK(nCopy.has_value());  // a rewrite without a copy of the header must fail the build
        layout.nBurnImageCopy = *nCopy;
        for (int i = 1; i <= nLast; ++i) {
            layout.laterRows.push_back({st.Entry(i).dwOffset, st.Entry(i).dwSize});
        }
    }
    const InspectResult result = InspectImage(CMemoryByteSource(image), layout.settings);
    const std::vector<std::string> failures = fuzz::UnexplainedFailures(result, layout);
    for (const std::string& strFailure : failures) {
        std::fprintf(stderr, "inspect: %s\n", strFailure.c_str());
    }
    FUZZ_CHECK(failures.empty());
}

class CBuildFuzzCase {
public:
    explicit CBuildFuzzCase(CFuzzReader& in) : m_in(in) { m_logic.SetBuildManifest(&m_manifest); }

    void Run()
    {
        BuildChoices choices;
        choices.platform = static_cast<ChipPlatform>(m_in.Byte() % 3);
        choices.mode = static_cast<PackMode>(m_in.Byte() % 3);
        choices.sysInfoAddr = SysInfoValue(m_in);
        choices.sysInfoGap = SysInfoValue(m_in);
        choices.nAlign = Alignment(m_in);
        const std::uint8_t bRows = m_in.Byte();
        const int nFiles = bRows % 9;
        for (int i = 0; i < nFiles; ++i) {
            choices.files.push_back(NewInputFile());
        }
        if ((bRows & 0x10) != 0) {
            choices.fastboot = NewInputFile();
        }
        for (int n = m_in.Byte() % 4; n > 0; --n) {
            const int nRow = m_in.Byte() % (kMaxRows + 2);  // 0 and 9 name no row
            choices.offsets[nRow] = OffsetValue(m_in);
        }

        choices.strOutput = PrepareTarget();
        const Snapshot outBefore = Snap(Folder().Out());
        const Snapshot inBefore = Snap(Folder().In());
        const std::size_t nMessagesBefore = m_wnd.Messages().size();
        m_manifest = {};
        const BuildReport report = CBuildDriver(m_wnd, m_logic).Run(choices);
        m_bVerify = true;
        const bool bWritten = CheckOutcome(nMessagesBefore, choices.strOutput, outBefore, inBefore);
        m_bVerify = false;
        FUZZ_CHECK(bWritten == (report.outcome == BuildOutcome::Written));
        DrainFileAnswers();

        bool bBuiltSinceChange = true;
        for (int nStep = 0; nStep < kMaxLaterSteps && m_in.Remaining() > 0; ++nStep) {
            bBuiltSinceChange = LaterStep();
        }
        if (!bBuiltSinceChange) {
            PressOutput(true);
        }
    }

private:
    std::string NewInputFile()
    {
        const unsigned nIndex = static_cast<unsigned>(m_files.size());
        const fs::path path = Folder().In() / ("row" + std::to_string(nIndex) + ".bin");
        WriteAll(path, MakeFileBytes(m_in, nIndex));
        m_files.push_back(path.string());
        return m_files.back();
    }

    // The save dialog's answer; an existing image or folder may stand in its place, or a name that
    // must never be replaced: a named pipe, or one of the input files by its name or a link.
    std::string PrepareTarget()
    {
        const fs::path out = Folder().Out();
        const std::uint8_t b = m_in.Byte();
        m_bTargetRefused = false;
        switch (b % 8) {
        case 5:
            m_bTargetRefused = true;
            fs::remove_all(out / "pipe.bin");
            FUZZ_CHECK(::mkfifo((out / "pipe.bin").c_str(), 0600) == 0);
            return (out / "pipe.bin").string();
        case 6:
        case 7: {
            const std::vector<std::string> inputs = LoadedInputs();
            if (inputs.empty()) {
                return (out / "flash.bin").string();
            }
            m_bTargetRefused = true;
            const std::string& strInput = inputs[(b >> 3) % inputs.size()];
            if (b % 8 == 6) {
                return strInput;
            }
            fs::remove_all(out / "link.bin");
            fs::create_symlink(strInput, out / "link.bin");
            return (out / "link.bin").string();
        }
        case 0:
        default:
            if ((b & 0x80) != 0) {
                WriteAll(out / "flash.bin", Bytes{'o', 'l', 'd'});
            }
            return (out / "flash.bin").string();
        case 1:
            return (out / "missing" / "flash.bin").string();
        case 2:
            fs::create_directories(out / "folder.bin");
            return (out / "folder.bin").string();
        case 3:
            return (out / "").string();
        case 4:
            return "";
        }
    }

    // The regular files that the rows shown as loaded hold: what a build would read.
    std::vector<std::string> LoadedInputs() const
    {
        std::vector<std::string> inputs;
        const MergeState& st = m_logic.State();
        for (int i = 0; i < st.FileCount(); ++i) {
            std::error_code ec;
            const std::string& strPath = st.m_strPath[static_cast<std::size_t>(i)];
            if (!m_wnd.GetDlgItemText(kRowPathIds[static_cast<std::size_t>(i)]).empty() &&
                fs::is_regular_file(strPath, ec)) {
                inputs.push_back(strPath);
            }
        }
        return inputs;
    }

    // Checks the outcome of one press of the output button, whose boxes are the last ones shown
    // since nMessagesBefore; true when it reported success.
    bool CheckOutcome(std::size_t nMessagesBefore, const std::string& strTarget, Snapshot outBefore, const Snapshot& inBefore)
    {
        const std::vector<MessageKind>& kinds = m_wnd.MessageKinds();
        const auto itDone =
            std::find(kinds.begin() + static_cast<std::ptrdiff_t>(nMessagesBefore), kinds.end(), MessageKind::Done);
        const bool bSuccess = itDone != kinds.end();
        FUZZ_CHECK(!(bSuccess && m_bTargetRefused));
        FUZZ_CHECK(Snap(Folder().In()) == inBefore);  // the inputs are only read
        Snapshot outAfter = Snap(Folder().Out());
        if (!bSuccess) {
            // No image, no temporary file, and an image that was there is unchanged.
            FUZZ_CHECK(outAfter == outBefore);
            return false;
        }
        FUZZ_CHECK(itDone + 1 == kinds.end());
        const std::string strName = fs::path(strTarget).lexically_relative(Folder().Out()).string();
        const auto it = outAfter.find(strName);
        FUZZ_CHECK(it != outAfter.end() && it->second.second);
        CheckImage(m_wnd, m_logic.State(), *it->second.second);
        fuzz::CheckManifest(m_logic, m_manifest, *it->second.second);
        // Later builds may use files changed since they were loaded, or carry record words from an
        // earlier build, neither of which a project holds.
        if (m_bVerify) {
            fuzz::CheckVerifiesIdentical(m_logic, m_wnd, strTarget, *it->second.second);
            fuzz::CheckPlanOfManifest(m_logic, m_wnd, strTarget, m_manifest, *it->second.second);
            CheckReplace(strTarget);
        }
        CheckRoundTrip(m_logic, *it->second.second);
        outAfter.erase(strName);
        outBefore.erase(strName);
        FUZZ_CHECK(outAfter == outBefore);
        return true;
    }

    // One row of the image just built given a new file, with and without moving the rows after it,
    // with the row files at hand or not.
    void CheckReplace(const std::string& strImage)
    {
        if (m_manifest.rows.empty()) {
            return;
        }
        const int nRow = 1 + m_in.Byte() % static_cast<int>(m_manifest.rows.size());
        const std::uint8_t bHow = m_in.Byte();
        const fs::path folder = Folder().Out().parent_path() / "replace";
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        const fs::path newFile = folder / "new.bin";
        WriteAll(newFile, MakeFileBytes(m_in, static_cast<unsigned>(m_files.size()) + 100));
        fuzz::CheckReplaceGivesFreshBuild(m_manifest, strImage, nRow, newFile.string(), (bHow & 1) != 0, (bHow & 2) != 0);
    }

    // A handler that ended before its file dialog leaves the queued answer unused; no answer
    // queued here is a cancel, so the first empty answer means the queue is drained.
    void DrainFileAnswers()
    {
        while (m_wnd.FileDialog({FileDialogKind::Open, ""})) {
        }
    }

    void PressOutput(bool bAnswer)
    {
        DrainFileAnswers();
        m_bTargetRefused = false;
        const std::string strTarget = bAnswer ? PrepareTarget() : std::string();
        if (bAnswer) {
            m_wnd.QueueFileDialogAnswer(strTarget);
        }
        const Snapshot outBefore = Snap(Folder().Out());
        const Snapshot inBefore = Snap(Folder().In());
        const std::size_t nMessagesBefore = m_wnd.Messages().size();
        m_manifest = {};
        m_wnd.Click(IDC_BTN_OUTPUT);
        if (CheckOutcome(nMessagesBefore, strTarget, outBefore, inBefore)) {
            FUZZ_CHECK(m_wnd.Messages().size() == nMessagesBefore + 1);  // the success box alone
        }
    }

    void ClickWithAnswer(int nId, const std::string& strPath)
    {
        DrainFileAnswers();
        m_wnd.QueueFileDialogAnswer(strPath);
        m_wnd.Click(nId);
    }

    std::string KnownPath()
    {
        const std::uint8_t b = m_in.Byte();
        if (m_files.empty() || b >= 0xF0) {
            return b % 2 == 0 ? (Folder().In() / "missing.bin").string() : Folder().In().string();
        }
        return m_files[b % m_files.size()];
    }

    // Between loading and building: the file is deleted, cut or grown, replaced by a folder or a
    // named pipe, or rewritten.
    void ChangeFile()
    {
        if (m_files.empty()) {
            return;
        }
        const fs::path path = m_files[m_in.Byte() % m_files.size()];
        std::error_code ec;
        switch (m_in.Byte() % 5) {
        case 0:
            fs::remove_all(path, ec);
            break;
        case 1:
            if (fs::is_regular_file(path, ec)) {
                fs::resize_file(path, m_in.U16() % (kMaxFileSize + 1), ec);
            }
            break;
        case 2:
            fs::remove_all(path, ec);
            fs::create_directory(path, ec);
            break;
        case 3:
            fs::remove_all(path, ec);
            FUZZ_CHECK(::mkfifo(path.c_str(), 0600) == 0);
            break;
        default:
            fs::remove_all(path, ec);
            WriteAll(path, MakeFileBytes(m_in, static_cast<unsigned>(m_files.size())));
            break;
        }
    }

    // One more user step or file change; true when it was a build.
    bool LaterStep()
    {
        const int nRow = m_in.Byte() % kMaxRows;
        const int nOffsetId = kRowOffsetIds[static_cast<std::size_t>(nRow)];
        switch (m_in.Byte() % 12) {
        case 0:
            m_wnd.Retype(nOffsetId, m_in.Byte() % 2 == 0 ? FormatHexText(OffsetValue(m_in)) : FieldText(m_in));
            break;
        case 1:
            m_wnd.Retype(nOffsetId, FormatHexText(OffsetValue(m_in)));
            m_wnd.PressEnter(nOffsetId);
            break;
        case 2:
            m_wnd.Retype(IDC_EDIT_ALIGN, m_in.Byte() % 2 == 0 ? std::to_string(Alignment(m_in)) : FieldText(m_in));
            if (m_in.Byte() % 2 == 0) {
                m_wnd.PressEnter(IDC_EDIT_ALIGN);
            }
            break;
        case 3:
            ChangeFile();
            break;
        case 4:
            m_wnd.Click(IDC_BTN_DELETE);
            break;
        case 5:
            m_wnd.Click(IDC_BTN_ADD);
            ClickWithAnswer(kRowOpenIds[static_cast<std::size_t>(m_logic.State().FileCount() - 1)], NewInputFile());
            break;
        case 6:
            ClickWithAnswer(kRowOpenIds[static_cast<std::size_t>(nRow)], KnownPath());
            break;
        case 7:
            ClickWithAnswer(IDC_BTN_FASTBOOT, KnownPath());
            break;
        case 8:
            m_wnd.FireTimer(m_in.Byte() % 2 == 0 ? IDT_OFFSET_SHIFT : IDT_OFFSET_RESTORE);
            break;
        case 9:
            m_wnd.Select(m_in.Byte() % 2 == 0 ? IDC_COMBO_PLATFORM : IDC_COMBO_PACKMODE, m_in.Byte() % 3);
            break;
        case 10: {
            const std::optional<std::uint32_t> value = SysInfoValue(m_in);
            m_wnd.Retype(nRow % 2 == 0 ? IDC_EDIT_SYSINFO_ADDR : IDC_EDIT_SYSINFO_GAP, value ? FormatHexText(*value) : "");
            break;
        }
        default:
            PressOutput(m_in.Byte() % 8 != 0);
            return true;
        }
        return false;
    }

    CFuzzReader& m_in;
    CHeadlessDialog m_dialog;
    CHeadlessWindow& m_wnd = m_dialog.Window();
    CCorvaLogic& m_logic = m_dialog.Logic();
    std::vector<std::string> m_files;
    BuildManifest m_manifest;  // what each build that wrote its image says of it
    bool m_bTargetRefused = false;  // the last target prepared is one no build may replace
    bool m_bVerify = false;         // the build being checked is the driver's, on a fresh window
};

// Writes past the limit fail with EFBIG instead of raising SIGXFSZ. libFuzzer installs its own
// SIGXFSZ handler after initialisation, so the signal is ignored at the first input.
void LimitFileSize()
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(limit.rlim_max, kFileSizeLimit);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const bool s_bLimited = (LimitFileSize(), true);
    (void)s_bLimited;
    Folder().Reset();
    CFuzzReader in({pData, nSize});
    CBuildFuzzCase(in).Run();
    return 0;
}
