#pragma once

#include <array>

// Every text the user reads, defined once. Formats follow printf: "%d" decimal, "0x%x" lower-case hex.
namespace corva::texts {

inline constexpr char kCaption[] = "QRX417K 烧录文件合并工具 V3.9";
inline constexpr char kDialogFont[] = "新宋体";
inline constexpr int kDialogFontPoints = 11;
// "--version": program name, version.
inline constexpr char kFmtVersion[] = "%s %s\n";

inline constexpr std::array<const char*, 3> kPlatformItems = {"417K(R200)", "417KR220", "417KR260"};
inline constexpr std::array<const char*, 3> kPackModeItems = {"Normal", "MCU Only", "CPU Only"};

// Labels written by the handlers.
inline constexpr char kLabelOffset[] = "偏移";
inline constexpr char kLabelOffsetEditing[] = "偏移修改, 按Enter键确认";
inline constexpr char kLabelAlignSet[] = "对齐已设置";
inline constexpr char kLabelOutputFile[] = "输出文件:";

// Layout and entry.
inline constexpr char kFmtOffsetNotAligned[] = "偏移地址不为%d的倍数, 例0x%x,0x%x";
inline constexpr char kFmtOffsetTooSmall[] = "偏移地址过小, 理论最小偏移值0x%x。\n请注意检查偏移地址是否填写有误!";
inline constexpr char kMsgAlignInvalidEntry[] =
    "请输入正确的对齐数值, 仅支持:4 8 16 32 64 128 256 512 1024 2048 4096";

// Loading rows and the fastboot import.
inline constexpr char kMsgRowOrder[] = "请按顺序添加文件\n";
inline constexpr char kMsgSetSysInfoFirst[] = "请先设置 SYSINFO 偏移地址与间隔\n";
inline constexpr char kFmtReadFailed[] = "文件 %s 读取失败\n";
inline constexpr char kFmtNotExist[] = "文件 %s 不存在\n";
inline constexpr char kFmtSizeBeyondSysInfo[] =
    "错误: 文件 %s 大小超出 SYSINFO 偏移地址, 请重新配置 SYSINFO 偏移地址\n";
inline constexpr char kFmtFileTooLarge[] = "文件 %s 大小超过 4GB, 无法合并\n";

// File names the open dialog proposes, by row index.
inline constexpr std::array<const char*, 8> kDefaultNamesR200R220 = {"spildr", "stepldr", "update", "qrx417k", "", "", "", ""};
inline constexpr char kDefaultNameR260Row1[] = "image";
inline constexpr char kDefaultNameR260Row1CpuOnly[] = "qrxldr.bin";
inline constexpr char kDefaultNameR260Row2[] = "qrxldr.bin";
inline constexpr char kDefaultNameR260Row2CpuOnly[] = "qrx417kr260.bin";
inline constexpr std::array<const char*, 4> kR260FileList = {"qrxldr.bin", "qrx417kr260", "bootanim", "rom"};
inline constexpr char kDefaultNameFastboot[] = "fastboot.bin";
inline constexpr char kDefaultNameOutput[] = "flash";

// Rows.
inline constexpr char kMsgRowLimit[] = "文件数已达上限";

// Output build.
inline constexpr char kFmtRowOffsetNotAligned[] = "%d偏移地址不为%d的倍数, 例0x%x,0x%x";
inline constexpr char kMsgAlignInvalidOutput[] =
    "请输入正确的对齐数值，例:4 8 16 32 64 128 256 512 1024 2048 4096";
inline constexpr char kMsgR260NeedsFiles[] =
    "KR260平台需要导入image.bin, qrxldr.bin, qrx417kr260.bin, bootanim.bin, rom.bin文件!\n请检查文件是否完成导入!";
inline constexpr char kMsgBlankRow[] = "存在尚未载入的文件项目, 无法继续, 请移除空白的文件项目后再试!";
inline constexpr char kMsgBurnImageInvalid[] = "KR260 BurnImage数据不合法, 请检查文件是否正确!";
inline constexpr char kMsgOutputDone[] = "处理完毕，文件输出成功!";
// A row or a record that would lie outside the image, and files that fail during the build.
inline constexpr char kFmtRowOutsideImage[] =
    "文件%d超出镜像范围: 偏移0x%x + 大小0x%x = 0x%llx, 超过镜像长度0x%x, 请检查偏移地址!";
inline constexpr char kFmtRowPastImageLimit[] =
    "文件%d超出镜像范围: 偏移0x%x + 大小0x%x = 0x%llx, 超过镜像最大长度0x%llx, 请检查偏移地址!";
inline constexpr char kFmtRecordOutsideImage[] =
    "%s超出镜像范围: 位置0x%llx + 大小0x%x = 0x%llx, 超过镜像长度0x%x, 无法继续!";
inline constexpr std::array<const char*, 2> kRecordSysInfo = {"SYSINFO 记录副本1", "SYSINFO 记录副本2"};
inline constexpr std::array<const char*, 2> kRecordLoaderHeader = {"Loader 头副本1", "Loader 头副本2"};
inline constexpr std::array<const char*, 2> kRecordSysInfoBlock = {"SYSINFO 块副本1", "SYSINFO 块副本2"};
inline constexpr std::array<const char*, 2> kRecordBurnImage = {"BurnImage 头副本1", "BurnImage 头副本2"};
inline constexpr char kFmtRowFileOpenFailed[] = "文件 %s 无法打开, 请检查文件是否存在!\n";
inline constexpr char kFmtRowFileShort[] = "文件 %s 不足0x%x字节, 文件已被修改, 请重新载入!\n";
inline constexpr char kFmtOutputCreateFailed[] = "输出文件 %s 无法创建!\n";
inline constexpr char kFmtOutputWriteFailed[] = "输出文件 %s 写入失败, 请检查磁盘空间!\n";
inline constexpr char kFmtOutputCreateFailedBecause[] = "输出文件 %s 无法创建: %s\n";
inline constexpr char kFmtOutputWriteFailedBecause[] = "输出文件 %s 写入失败: %s\n";
inline constexpr char kFmtOutputIsInput[] = "输出文件 %s 是输入文件之一, 无法覆盖, 请选择其他输出文件!\n";
inline constexpr char kMsgImageNoMemory[] = "内存不足, 无法生成镜像文件!";
// Why an output cannot be created or put in place: the reason after "无法创建: " or "写入失败: ".
inline constexpr char kReasonOutputIsFolder[] = "这是一个文件夹";
inline constexpr char kReasonOutputIsPipe[] = "这是一个命名管道 (FIFO)";
inline constexpr char kReasonOutputIsDevice[] = "这是一个设备";
inline constexpr char kReasonOutputIsSocket[] = "这是一个套接字";
inline constexpr char kReasonOutputReadOnly[] = "文件为只读";
// Folder, the system's reason.
inline constexpr char kFmtReasonFolderRefusesFile[] = "无法在文件夹 %s 中创建文件 (%s)";
// The system's reason.
inline constexpr char kFmtReasonRenameRefused[] = "临时文件无法重命名为输出文件 (%s)";
// The link.
inline constexpr char kFmtReasonUntrustedLink[] = "链接 %s 属于其他用户, 且位于所有人可写的粘滞文件夹中, 为安全起见不跟随";
// Questions before a read-only file is replaced: the file.
inline constexpr char kFmtAskReplaceReadOnlyOutput[] = "输出文件 %s 为只读文件, 是否仍然覆盖?";
inline constexpr char kFmtAskReplaceReadOnlyProject[] = "工程文件 %s 为只读文件, 是否仍然覆盖?";
// Why an output cannot be replaced while another program has it open (Windows).
inline constexpr char kReasonFileInUse[] = "文件正被其他程序使用, 请关闭该程序后再试";

// The layout map below the dialog and its status line.
inline constexpr char kMapChecksum[] = "校验和";
inline constexpr char kMapRowListSeparator[] = "、";
inline constexpr char kFmtMapOverlap[] = "文件%d与文件%s的数据重叠, 请检查偏移地址!";
inline constexpr char kFmtMapBelowMinimum[] = "文件%d偏移地址0x%x过小, 理论最小偏移值0x%x";
inline constexpr char kMapFill[] = "空白 (0xFF)";
inline constexpr char kFmtMapRowTip[] = "文件%d: %s\n起始: 0x%08llX\n结束: 0x%08llX\n大小: 0x%llX";
inline constexpr char kFmtMapRecordTip[] = "%s\n起始: 0x%08llX\n结束: 0x%08llX\n大小: 0x%llX";
inline constexpr char kFmtMapScale[] = "0x%llX";

// The window around the dialog: menus, projects, tooltips and the about box.
// Menu texts carry their access keys, as "(&F)" after the Chinese word.
inline constexpr char kMenuFile[] = "文件(&F)";
inline constexpr char kMenuNewProject[] = "新建工程(&N)";
inline constexpr char kMenuOpenProject[] = "打开工程(&O)…";
inline constexpr char kMenuSaveProject[] = "保存工程(&S)";
inline constexpr char kMenuSaveProjectAs[] = "工程另存为(&A)…";
inline constexpr char kMenuRecentProjects[] = "最近的工程(&R)";
inline constexpr char kMenuExit[] = "退出(&X)";
inline constexpr char kMenuHelp[] = "帮助(&H)";
inline constexpr char kMenuAbout[] = "关于(&A)…";
inline constexpr char kAboutTitle[] = "关于";
// File dialog filters, Qt's form: "name (patterns)" joined by ";;".
inline constexpr char kProjectFileFilter[] = "工程文件 (*.json);;所有文件 (*)";
inline constexpr char kProjectDefaultName[] = "工程.json";
inline constexpr char kUntitledProject[] = "未命名工程";
// Caption with a project: name, "*" while it holds unsaved changes, the dialog's caption.
inline constexpr char kFmtProjectCaption[] = "%s%s - %s";
inline constexpr char kModifiedMark[] = "*";
inline constexpr char kMsgUnsavedChanges[] = "当前工程有尚未保存的修改, 是否保存?";
inline constexpr char kButtonSave[] = "保存";
inline constexpr char kButtonDiscard[] = "不保存";
inline constexpr char kButtonCancel[] = "取消";
inline constexpr char kButtonYes[] = "是";
inline constexpr char kButtonNo[] = "否";
inline constexpr char kFmtProjectOpenFailed[] = "工程文件 %s 无法打开:\n%s";
inline constexpr char kFmtProjectSaveFailed[] = "工程文件 %s 保存失败, 请检查磁盘空间与写入权限!";
// The project's path and why its choices cannot be written as a project.
inline constexpr char kFmtProjectSaveRefused[] = "工程文件 %s 无法保存:\n%s";
inline constexpr char kFmtReplayRefused[] = "打开工程时, 步骤\"%s\"在当前窗口中无法执行, 已停止。";
inline constexpr char kFmtReplayStopped[] = "打开工程时在步骤\"%s\"处停止。";
// A project whose replay stopped: rows the file holds, rows the window took.
inline constexpr char kFmtProjectIncomplete[] = "工程未能完整打开: 工程中有%d个文件, 窗口中载入了%d个。";
// Saving over such a project, whatever the window holds by then: its path, rows the file holds,
// rows the window holds.
inline constexpr char kFmtSaveIncompleteProject[] =
    "工程文件 %s 未能完整打开 (工程中有%d个文件, 窗口中有%d个)。\n保存将以窗口中的内容覆盖该工程文件, 是否仍然保存?";
// Files named with a project on the command line or dropped with it that were not loaded.
inline constexpr char kFmtFilesNotLoaded[] = "以下文件未载入:\n%s";
inline constexpr char kFmtNoWorkingFolder[] = "当前工作文件夹已不存在, 无法打开相对路径 %s";
// A settings file that is no settings file (CORVA_SETTINGS naming a project, say): left as it is.
// A settings file that cannot be written (a read-only file or folder): the places last this run.
inline constexpr char kFmtSettingsUnwritable[] = "设置文件 %s 无法写入, 记住的文件夹与最近的工程只在本次运行中有效。";
inline constexpr char kFmtSettingsUnreadable[] = "设置文件 %s 不是可读取的设置文件, 本次记住的文件夹与最近的工程不会写入该文件。";
// The replay's steps, by BuildStep; "%d" is the row.
inline constexpr std::array<const char*, 10> kReplaySteps = {
    "选择平台", "选择打包模式", "填写 SYSINFO 偏移地址", "填写 SYSINFO 间隔", "设置对齐",
    "打开文件%d", "导入 fastboot 文件", "添加文件%d", "修改文件%d偏移地址", "输出"};
inline constexpr char kTipOffset[] = "偏移地址: 十六进制, 以 0x 开头, 按 Enter 键确认";
inline constexpr char kTipSysInfoAddr[] = "SYSINFO 偏移地址: 十六进制, 以 0x 开头";
inline constexpr char kTipSysInfoGap[] = "SYSINFO 间隔: 十六进制, 以 0x 开头";
inline constexpr char kTipAlign[] = "对齐: 十进制字节数 (4 8 16 32 64 128 256 512 1024 2048 4096), 按 Enter 键确认";
inline constexpr char kTipPlatform[] = "芯片平台: 载入文件1后锁定, 删除全部文件后可重新选择";
inline constexpr char kTipRowDrop[] = "可将 .bin 文件拖放到此处载入";
// Caption, version, Qt's version.
inline constexpr char kFmtAbout[] =
    "%s\n版本 %s\n\n使用的库:\nQt %s (GNU LGPL v3)\nIntel ISA-L (BSD 3-Clause)\nnlohmann/json (MIT)\nCLI11 (BSD 3-Clause, corva-cli)";

// Image inspection: record names, check names and what a failed check found.
inline constexpr char kInspectSysInfoRecord[] = "SYSINFO record";
inline constexpr char kInspectLoaderHeader[] = "loader header";
inline constexpr char kInspectSysInfoBlock[] = "SYSINFO block";
inline constexpr char kInspectBurnImageHeader[] = "BurnImage header";
inline constexpr char kInspectImageChecksum[] = "image checksum";
inline constexpr char kFmtInspectCopy[] = "%s copy %d";
inline constexpr char kFmtInspectCopies[] = "%s copies";
inline constexpr char kInspectImageHeader[] = "image header";
inline constexpr char kInspectCheckInImage[] = "lies within the image";
inline constexpr char kInspectCheckLength[] = "image length";
inline constexpr char kInspectCheckCrc[] = "CRC";
inline constexpr char kInspectCheckFixedWords[] = "fixed words";
inline constexpr char kInspectCheckFillBytes[] = "fill bytes";
inline constexpr char kInspectCheckIdentical[] = "identical";
inline constexpr char kInspectCheckSecondCopy[] = "second copy";
inline constexpr char kFmtInspectOutside[] = "needs bytes 0x%llx to 0x%llx, the image ends at 0x%llx";
inline constexpr char kFmtInspectNoChecksum[] = "the file has %llu bytes, too few for the 4-byte checksum";
inline constexpr char kFmtInspectLengthMismatch[] = "the file has 0x%llx bytes, the header records 0x%llx";
inline constexpr char kFmtInspectReadShort[] = "the file could not be read at byte 0x%llx";
inline constexpr char kFmtInspectCrcMismatch[] = "stored 0x%08X, computed 0x%08X";
inline constexpr char kFmtInspectWordMismatch[] = "the word at byte %u is 0x%08X, expected 0x%08X";
inline constexpr char kFmtInspectByteMismatch[] = "byte %u is 0x%02X, expected 0x%02X";
inline constexpr char kFmtInspectCopiesDiffer[] = "they differ first at byte %u";
inline constexpr char kInspectNoSecondCopy[] = "no copy of the header at 4096, 8192, ... in the image";

// Option values, paths and project files, as the command line and project files name them.
inline constexpr std::array<const char*, 3> kPlatformNames = {"r200", "r220", "r260"};
inline constexpr std::array<const char*, 3> kPackModeNames = {"normal", "mcu-only", "cpu-only"};
inline constexpr char kFmtUnknownPlatform[] = "%s: unknown platform '%s' (r200, r220 or r260)";
inline constexpr char kFmtUnknownPackMode[] = "%s: unknown packing mode '%s' (normal, mcu-only or cpu-only)";
inline constexpr char kFmtBadNumber[] = "%s: '%s' is not a 32-bit number (hexadecimal with 0x, or decimal)";
inline constexpr char kFmtBadDecimal[] = "%s: '%s' is not a decimal number";
inline constexpr char kFmtBadOffset[] = "%s: '%s' is not ROW=X with ROW from 1 to 8";
// corva-cli's factory outputs, refused before anything is written.
inline constexpr char kFmtImageLargerThanPad[] = "the image is %llu bytes (0x%llX), larger than --pad-to %llu (0x%llX)";
inline constexpr char kFmtPastRecordAddressSpace[] =
    "--base 0x%08llX + %llu bytes (0x%llX) ends at 0x%llX, past the 32-bit address space of HEX and S-record files (0x%llX)";
inline constexpr char kFmtEmptyPath[] = "%s: the path is empty";
inline constexpr char kFmtProjectPathNotUtf8[] = "'%s' is not UTF-8 text, which a project file cannot hold";
inline constexpr char kFmtRelativeWithoutWorkingFolder[] = "%s: '%s' is relative, and the working folder cannot be found (%s)";
inline constexpr char kFmtProjectUnreadable[] = "%s: cannot read the project file";
inline constexpr char kFmtProjectInvalid[] = "%s: not valid JSON: %s";
inline constexpr char kFmtProjectTooLarge[] = "%s: larger than %d KiB, more than any project holds";
inline constexpr char kFmtProjectTooDeep[] = "%s: nested deeper than any project is";
inline constexpr char kFmtPathHasNul[] = "%s: the path contains a NUL character";
inline constexpr char kFmtProjectUnknownKey[] = "%s: unknown key '%s'";
inline constexpr char kFmtProjectWrongType[] = "%s: '%s' must be %s";
inline constexpr char kFmtProjectDuplicateKey[] = "%s: duplicate key '%s'";
inline constexpr char kFmtProjectEncoding[] = "%s: project files are UTF-8; this one is %s";
inline constexpr char kFmtProjectNotUtf8[] =
    "%s: project files are UTF-8; this one is not (byte \\x%02x at line %lld, column %lld)";
inline constexpr char kEncodingUtf16Le[] = "UTF-16 (little-endian)";
inline constexpr char kEncodingUtf16Be[] = "UTF-16 (big-endian)";
inline constexpr char kEncodingUtf32Le[] = "UTF-32 (little-endian)";
inline constexpr char kEncodingUtf32Be[] = "UTF-32 (big-endian)";
inline constexpr char kFmtProjectFastbootOffsetUnused[] = "%s: the project has no fastboot file for this offset";
inline constexpr char kTypeObject[] = "an object";
inline constexpr char kTypeString[] = "a string";
inline constexpr char kTypeNumber[] = "a number or a string";
inline constexpr char kTypeRows[] = "a list of row objects";

}  // namespace corva::texts
