#pragma once

#include <array>

// Every text the user reads, defined once. Formats follow printf: "%d" decimal, "0x%x" lower-case hex.
namespace corva::texts {

inline constexpr char kCaption[] = "QRX417K 烧录文件合并工具 V3.9";
inline constexpr char kDialogFont[] = "新宋体";
inline constexpr int kDialogFontPoints = 11;
// "corva --help": program name, version.
inline constexpr char kFmtWindowHelp[] =
    "%s %s: merge firmware binaries into one flash image (desktop window)\n"
    "\n"
    "Usage: corva [OPTIONS] [FILE...]\n"
    "\n"
    "A project file (.json) opens that project; other files load into rows 1, 2, ... in the order given.\n"
    "The options set the window up before the files load, as corva-cli build takes them:\n"
    "  -p, --platform PLATFORM   r200 (default), r220 or r260\n"
    "  -m, --mode MODE           normal (default), mcu-only or cpu-only (r260 only)\n"
    "  -a, --align N             alignment of the offsets in bytes (default 8)\n"
    "      --sysinfo-addr X      SYSINFO address (hexadecimal with 0x, or decimal)\n"
    "      --sysinfo-gap X       SYSINFO interval (hexadecimal with 0x, or decimal)\n"
    "  -h, --help                print this help and exit\n"
    "      --version             print the version and exit\n"
    "A value follows its option as the next argument or after '=' (--platform=r260), or is attached\n"
    "to the short form (-pr260). The options go with files, not with a project.\n";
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
inline constexpr char kMsgOutputCancelled[] = "输出已取消, 输出文件未被改动!";
inline constexpr char kMsgOutputDoneBeforeCancel[] = "取消时文件已输出完毕, 输出文件已被替换, 无法再取消!";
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
// Each record's name where the window says which bytes of a row it will replace.
inline constexpr char kRecordShortSysInfo[] = "SYSINFO";
inline constexpr char kRecordShortLoaderHeader[] = "Loader 头";
inline constexpr char kRecordShortBurnImage[] = "BurnImage 头";
inline constexpr char kRecordShortHeader[] = "文件头";
inline constexpr char kRecordShortChecksum[] = "校验和";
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
// The character, as shown in the name (a control character as 0x01).
inline constexpr char kFmtReasonReservedCharacter[] = "文件名中含有 Windows 文件名不能使用的字符 '%s' (< > : \" | ? * 与控制字符)";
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
// What the system said, for the common cases; any other is shown in the system's words.
inline constexpr char kSystemReasonNoFolder[] = "文件夹不存在";
inline constexpr char kSystemReasonNotAFolder[] = "路径中的一部分不是文件夹";
inline constexpr char kSystemReasonNoPermission[] = "没有权限";
inline constexpr char kSystemReasonReadOnlyFileSystem[] = "所在的文件系统为只读";
inline constexpr char kSystemReasonNoSpace[] = "磁盘空间不足";
inline constexpr char kSystemReasonFileTooLarge[] = "文件超过系统允许的大小";
inline constexpr char kSystemReasonNameTooLong[] = "文件名或路径过长";
inline constexpr char kSystemReasonLinkLoop[] = "链接层数过多 (可能是循环链接)";
inline constexpr char kSystemReasonBusy[] = "设备或资源正忙";
inline constexpr char kSystemReasonIoError[] = "读写设备出错";

// The layout map below the dialog and its status line.
inline constexpr char kMapChecksum[] = "校验和";
inline constexpr char kMapRowListSeparator[] = "、";
inline constexpr char kFmtMapOverlap[] = "文件%d与文件%s的数据重叠, 请检查偏移地址!";
inline constexpr char kFmtMapBelowMinimum[] = "文件%d偏移地址0x%x过小, 理论最小偏移值0x%x";
inline constexpr char kMapFill[] = "空白 (0xFF)";
// The map's legend, beside the fill and the checksum named above.
inline constexpr char kMapLegendRow[] = "文件";
inline constexpr char kMapLegendOverlap[] = "重叠的文件";
inline constexpr char kMapLegendRecord[] = "记录";
inline constexpr char kMapLegendRecordOverRow[] = "覆盖文件数据的记录";
inline constexpr char kMapLegendDiffers[] = "两个镜像不同";
// One colour per record, named as the legend names it.
inline constexpr char kMapLegendHeader[] = "文件头/文件表";
inline constexpr char kMapLegendSysInfoRecord[] = "SYSINFO 记录";
inline constexpr char kMapLegendSysInfoBlock[] = "SYSINFO 块";
inline constexpr char kMapLegendLoaderHeader[] = "Loader 头";
inline constexpr char kMapLegendBurnImage[] = "BurnImage 头副本";
// A stretch of the image with its first and last byte, the one form of a range in the window; an
// empty stretch has no last byte.
inline constexpr char kFmtMapEmptyRange[] = "0x%llX (0 字节)";
// A record the build lays over a row's bytes: the row, the ranges it replaces, the record.
inline constexpr char kFmtMapRecordOverRow[] = "文件%d 的 %s 将被 %s 覆盖";
inline constexpr char kFmtMapRange[] = "0x%llX–0x%llX";
inline constexpr char kMapRangeJoin[] = " 与 ";
// A field whose text 输出 reads only in part: the field, its text, the value 输出 takes.
inline constexpr char kFmtMapRowOffsetNotHex[] = "文件%d偏移地址 %s 不是以 0x 开头的十六进制数, 输出时读作 0x%X";
inline constexpr char kFmtMapFieldNotHex[] = "%s %s 不是以 0x 开头的十六进制数, 输出时读作 0x%X";
inline constexpr char kFieldSysInfoAddr[] = "SYSINFO地址";
inline constexpr char kFieldSysInfoGap[] = "SYSINFO间隔";
// R260 with a fastboot file: row 1's file, which holds no copy of its BurnImage header.
inline constexpr char kFmtMapNoBurnImageCopy[] = "文件1 %s 中没有 BurnImage 头副本, 输出时将报告\"BurnImage数据不合法\"";
// A row's file that cannot be what the row should hold: the row, the file's name, then the
// numbers the text names (the places of two record copies, a count, a length).
inline constexpr char kFmtRowLooksR200Header[] = "文件%d %s 像是 Corva 生成的 R200 镜像: 开头是 UPDF 头和 %llu 个文件的文件表";
inline constexpr char kFmtRowLooksR200SysInfo[] = "文件%d %s 像是 Corva 生成的 R200 镜像: 0x%llX 与 0x%llX 处是 CRC 正确的 SYSINFO 记录";
inline constexpr char kFmtRowLooksR220Loader[] = "文件%d %s 像是 Corva 生成的 R220 镜像: 0x%llX 与 0x%llX 处是 CRC 正确的加载头";
inline constexpr char kFmtRowLooksR260SysInfo[] = "文件%d %s 像是 Corva 生成的 R260 镜像: 0x%llX 与 0x%llX 处是 CRC 正确的 SYSINFO 块";
inline constexpr char kFmtRowLooksR260Checksum[] = "文件%d %s 像是 Corva 生成的 R260 镜像: 开头是 CRC 正确的 BurnImage 头, 末尾的镜像校验和相符";
inline constexpr char kFmtRowIsIntelHex[] = "文件%d %s 的内容是 Intel HEX 文本, 文件名却未表明; 将按原始字节写入镜像";
inline constexpr char kFmtRowIsSRecord[] = "文件%d %s 的内容是 S-record 文本, 文件名却未表明; 将按原始字节写入镜像";
inline constexpr char kFmtRowIsElf[] = "文件%d %s 的内容是 ELF 文件, 文件名却未表明; 将按原始字节写入镜像";
inline constexpr char kFmtRowAllFF[] = "文件%d %s 的 %llu 字节全部是 0xFF";
inline constexpr char kFmtRowAllZero[] = "文件%d %s 的 %llu 字节全部是 0x00";
inline constexpr char kFmtRowTooShort[] = "文件%d %s 只有 %llu 字节, 短于输出时要从中读取的 %llu 字节";
// The block under the cursor or the keyboard's focus: its range (kFmtMapRange) and size.
inline constexpr char kFmtMapRowTip[] = "文件%d: %s\n范围: %s\n大小: 0x%llX";
inline constexpr char kFmtMapRecordTip[] = "%s\n范围: %s\n大小: 0x%llX";
inline constexpr char kFmtMapScale[] = "0x%llX";
// The map's views: widths by size, or every row and record visible and the widths no sizes.
inline constexpr char kMapNotToScale[] = "不按比例";
inline constexpr char kMapFitToRows[] = "按行显示";
inline constexpr char kMapWholeImage[] = "全图";
// Between the status text's lines where the status bar shows them in one.
inline constexpr char kStatusLineJoin[] = "  |  ";
// The status line's context menu: copies its whole text, also what is cut short.
inline constexpr char kStatusCopyAll[] = "复制全文";
// Before the layout map's warnings in the status line: how many there are.
inline constexpr char kFmtStatusWarnings[] = "⚠ %d 条警告: ";
inline constexpr char kMapViewTip[] = "滚轮缩放, Shift+滚轮平移, 双击显示全图";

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
// Options on the command line that the window cannot take: why, in the input error's words.
inline constexpr char kFmtOptionsRefused[] = "命令行选项无法使用, 文件未载入:\n%s";
inline constexpr char kMsgOptionsWithoutFiles[] = "命令行选项需与文件一同给出, 未给出文件, 选项未使用。";
inline constexpr char kMsgOptionsWithProject[] = "命令行选项用于载入的文件, 不能与工程文件一同给出, 工程与文件未打开。";
inline constexpr char kFmtNoWorkingFolder[] = "当前工作文件夹已不存在, 无法打开相对路径 %s";
// A settings file that is no settings file (CORVA_SETTINGS naming a project, say): left as it is.
// A settings file that cannot be written (a read-only file or folder): the places last this run.
inline constexpr char kFmtSettingsUnwritable[] = "设置文件 %s 无法写入, 记住的文件夹与最近的工程只在本次运行中有效。";
inline constexpr char kFmtSettingsUnreadable[] = "设置文件 %s 不是可读取的设置文件, 本次记住的文件夹与最近的工程不会写入该文件。";
// After an image was written: its path, length, CRC-32 (zlib's) and SHA-256, the hash on a line
// of its own so that the status line never wraps inside it.
inline constexpr char kFmtImageWritten[] = "已输出 %s: %llu 字节, CRC-32: 0x%08X\nSHA-256: %s";
inline constexpr char kMenuExportManifest[] = "导出清单(&E)…";
inline constexpr char kMenuCheckImage[] = "检查镜像(&I)…";
inline constexpr char kManifestFileFilter[] = "清单文件 (*.json)";
inline constexpr char kImageFileFilter[] = "固件文件 (*.bin)";
inline constexpr char kAllFilesFilter[] = "所有文件 (*)";
inline constexpr char kManifestDefaultName[] = "清单.json";
// The manifest proposed for an image: the image's name without its extension.
inline constexpr char kFmtManifestNameOfImage[] = "%s.manifest.json";
inline constexpr char kFmtManifestSaveFailed[] = "清单文件 %s 保存失败, 请检查磁盘空间与写入权限!";
// The image check dialog.
inline constexpr char kCheckImageTitle[] = "检查镜像";
inline constexpr char kCheckImageLabel[] = "镜像文件:";
inline constexpr char kCheckWithLabel[] = "工程或清单 (可选):";
inline constexpr char kCheckBrowse[] = "浏览…";
inline constexpr char kCheckRun[] = "检查";
inline constexpr char kCheckClose[] = "关闭";
inline constexpr char kCheckInspectHeading[] = "记录检查";
inline constexpr char kCheckVerifyHeading[] = "与预期镜像比较";
inline constexpr char kCheckRunning[] = "正在检查…";
inline constexpr char kCheckNeedsImage[] = "请选择要检查的镜像文件。";
inline constexpr char kFmtCheckImageUnreadable[] = "镜像文件 %s 无法打开！";
// The file given beside the image and why it is neither a manifest nor a project.
inline constexpr char kFmtCheckWithUnreadable[] = "文件 %s 既不是清单文件, 也不是可打开的工程文件:\n%s";
// Path, length, platform, mode.
inline constexpr char kFmtCheckInspectImage[] = "镜像 %s: %llu 字节, 平台 %s, 模式 %s";
inline constexpr char kFmtCheckInspectRecord[] = "%s: 位于 0x%08llX, %u 字节";
inline constexpr char kFmtCheckInspectWord[] = "　　%s: 0x%08X";
inline constexpr char kFmtCheckInspectBytes[] = "　　%s: %s";
inline constexpr char kFmtCheckPassed[] = "通过　　%s: %s";
inline constexpr char kFmtCheckFailed[] = "未通过　%s: %s: %s";
inline constexpr char kFmtCheckAllPassed[] = "全部 %zu 项检查通过。";
// Failed checks, all checks.
inline constexpr char kFmtCheckSomeFailed[] = "%zu 项检查未通过 (共 %zu 项)。";
inline constexpr char kFmtCheckWithProject[] = "预期镜像: 工程 %s 的构建";
inline constexpr char kFmtCheckWithManifest[] = "预期镜像: 清单 %s 的构建";
inline constexpr char kFmtCheckRow[] = "文件%d";
inline constexpr char kCheckPastEnd[] = "预期镜像末尾之后";
// The bytes a factory output adds after the image up to the flash's size.
inline constexpr char kCheckPadding[] = "镜像之后的补齐 (0xFF)";
inline constexpr char kCheckNoByte[] = "无";
inline constexpr char kFmtCheckSame[] = "一致: 镜像与预期镜像逐字节相同 (%llu 字节)。";
// Address, where, expected byte, found byte.
inline constexpr char kFmtCheckFirst[] = "不一致: 首个差异位于 0x%08llX (%s), 预期 %s, 实际 %s。";
inline constexpr char kFmtCheckLengths[] = "长度: 预期 %llu 字节, 实际 %llu 字节。";
inline constexpr char kFmtCheckCount[] = "　　%s: %llu 字节不同";
inline constexpr char kFmtCheckRowChanged[] = "　　%s: 文件的 SHA-256 与清单不符";
// What holds the SHA-256, its SHA-256, the manifest's.
inline constexpr char kFmtCheckSha[] = "　　%s: SHA-256 为 %s, 清单中为 %s";
inline constexpr char kCheckImage[] = "镜像";
inline constexpr char kCheckBuiltImage[] = "由文件生成的镜像";
// The image is the one the files give, which is not the manifest's: its length.
inline constexpr char kFmtCheckSameButNotManifests[] = "不一致: 镜像与由文件生成的镜像逐字节相同 (%llu 字节), 但与清单不符。";
inline constexpr char kCheckReadFailed[] = "镜像无法读取到末尾。";
inline constexpr char kFmtCheckBuildFailed[] = "无法生成预期镜像: %s";
inline constexpr char kCheckBuildSilent[] = "构建结束时没有提示, 也没有生成镜像。";
// When the manifest's row files are not at hand.
inline constexpr char kFmtCheckHashSame[] = "一致: 镜像与清单中的镜像相同 (%llu 字节; 文件不在手边, 按 SHA-256 比较)。";
inline constexpr char kCheckHashDiffers[] = "不一致: 镜像与清单不符 (文件不在手边, 按 SHA-256 与 CRC 比较)。";
inline constexpr char kFmtCheckHashRow[] = "　　%s (0x%08llX): SHA-256 不符";
inline constexpr char kFmtCheckHashRecord[] = "　　%s (0x%08llX): 存储的 CRC 为 %s, 清单中为 0x%08X";
inline constexpr char kFmtCheckHashRecordBytes[] = "　　%s (0x%08llX): 数据与其存储的 CRC 不符";
inline constexpr char kFmtCheckHashFill[] = "　　%s: %llu 字节不同, 首个位于 0x%08llX";
inline constexpr char kFmtCheckUnchecked[] = "　　%s: 未检查, 有记录或其他文件覆盖其数据";
// The settings an image was read with: platform, mode, SYSINFO address and interval, then where
// they came from, by SettingsOrigin.
inline constexpr char kFmtSettingsTaken[] = "所用设置: 平台 %s, 模式 %s, SYSINFO 偏移地址 0x%08X, 间隔 0x%X (%s)。";
inline constexpr std::array<const char*, 3> kSettingsOrigins = {
    "按所填设置", "取自镜像自身的记录", "按所填设置; 镜像自身的记录未能判断平台"};
// The fields of the check, import and compare dialogs that say how the image is read.
inline constexpr char kSettingsPlatformLabel[] = "平台:";
inline constexpr char kSettingsModeLabel[] = "打包模式:";
inline constexpr char kSettingsAddrLabel[] = "SYSINFO 偏移地址:";
inline constexpr char kSettingsGapLabel[] = "SYSINFO 间隔:";
inline constexpr char kSettingsFromRecords[] = "按镜像记录判断(&R)";
inline constexpr char kSettingsFromRecordsTip[] = "勾选时, 平台、打包模式与 SYSINFO 设置取自镜像自身的记录; 记录未能判断时按所填设置";
// The image check's readback: a dump of a whole chip checked against a manifest.
inline constexpr char kCheckReadbackLabel[] = "回读校验(&B)";
inline constexpr char kCheckReadbackTip[] = "勾选时, 镜像文件为从板上读回的整片转储: 按清单比较起始地址处的镜像, 并检查其后的字节";
inline constexpr char kCheckReadbackBaseLabel[] = "镜像起始地址:";
inline constexpr char kCheckReadbackTailAny[] = "不检查镜像之后的字节";
inline constexpr char kCheckReadbackIgnoreLabel[] = "忽略区域 (起始+长度, 以逗号分隔):";
inline constexpr char kCheckReadbackNeedsManifest[] = "回读校验需要一个清单文件, 且其所列文件须在手边。";
inline constexpr char kFmtCheckReadbackNeedsRows[] = "回读校验: 清单 %s 所列的文件不在手边, 无法生成预期镜像。";
// The field, the text as typed.
inline constexpr char kFmtCheckReadbackBadField[] = "回读校验: %s 无法识别: %s";
// Where the image starts in the dump, the dump's length.
inline constexpr char kFmtCheckReadbackPassed[] = "回读校验通过: 转储 0x%08llX 处的镜像与清单一致, 其后为 0xFF 或未检查 (转储 %llu 字节)。";
inline constexpr char kFmtCheckReadbackFailed[] = "回读校验未通过: 转储 0x%08llX 处的镜像或其后的字节与预期不符 (转储 %llu 字节)。";
inline constexpr char kFmtCheckReadbackIgnored[] = "　　忽略区域: 0x%08llX - 0x%08llX";
inline constexpr char kFmtCheckReadbackTailErased[] = "镜像之后: %llu 字节, 均为 0xFF。";
// Bytes not 0xFF, the tail's bytes, the first's address.
inline constexpr char kFmtCheckReadbackTailWritten[] = "镜像之后: %llu 字节不是 0xFF (共 %llu 字节), 首个位于 0x%08llX。";
inline constexpr char kFmtCheckReadbackTailAny[] = "镜像之后: %llu 字节, 未检查。";
inline constexpr char kCheckReadbackTailReadFailed[] = "转储文件无法读取到末尾。";
// Comparing two images: the first's map with what differs marked, and a list of its parts.
inline constexpr char kMenuCompareImages[] = "比较镜像(&D)…";
inline constexpr char kCompareTitle[] = "比较镜像";
inline constexpr char kCompareFirstLabel[] = "第一个镜像:";
inline constexpr char kCompareSecondLabel[] = "第二个镜像:";
inline constexpr char kCompareRun[] = "比较";
inline constexpr char kCompareRunning[] = "正在比较…";
inline constexpr char kCompareNeedsImages[] = "请选择要比较的两个镜像文件。";
inline constexpr char kCompareLayoutBytes[] = "布局: 无 (没有工程或清单, 第一个镜像自身的记录也未给出布局), 逐字节比较。";
inline constexpr char kFmtCompareLayoutProject[] = "布局: 取自工程 %s。";
inline constexpr char kFmtCompareLayoutManifest[] = "布局: 取自清单 %s。";
inline constexpr char kCompareLayoutRecords[] = "布局: 取自第一个镜像自身的记录。";
inline constexpr char kFmtCompareSame[] = "两个镜像逐字节相同 (%llu 字节)。";
// Address, where, the first image's byte, the second's.
inline constexpr char kFmtCompareFirst[] = "两个镜像不同: 首个差异位于 0x%08llX (%s), 第一个为 %s, 第二个为 %s。";
inline constexpr char kFmtCompareLengths[] = "长度: 第一个 %llu 字节, 第二个 %llu 字节。";
inline constexpr char kFmtCompareReadFailed[] = "镜像 %s 与 %s 无法读取到末尾。";
inline constexpr char kCompareUnnamedBytes[] = "布局未说明的字节";
inline constexpr char kComparePastEnd[] = "较短镜像末尾之后";
// The list of parts: where, its range (kFmtMapRange, as the map gives it), then what differs.
inline constexpr char kComparePartHeading[] = "部分";
inline constexpr char kCompareRangeHeading[] = "范围";
inline constexpr char kCompareResultHeading[] = "比较结果";
inline constexpr char kCompareSamePart[] = "相同";
inline constexpr char kFmtCompareDiffering[] = "%llu 字节不同, 首个位于 0x%08llX";
inline constexpr char kCompareClickPart[] = "单击列表中不同的部分, 查看两个镜像首个差异处的字节。";
// The bytes of both images from where a part first differs: the part and the address.
inline constexpr char kFmtCompareBytesHeading[] = "%s: 自 0x%08llX 起的字节 (^ 为不同的字节)";
// The bytes come first on every line, so that the marks stand under them in any font.
inline constexpr char kFmtCompareBytesFirst[] = "0x%08llX  %s 第一个";
inline constexpr char kFmtCompareBytesSecond[] = "            %s 第二个";
inline constexpr char kFmtCompareBytesMarks[] = "            %s";
inline constexpr char kCompareMapDiffers[] = "两个镜像在此处不同";
// Importing an image: its rows to files in a folder, and the project that builds it again.
// The files an extracted image's rows and project are written to, when nothing names them.
inline constexpr char kExtractRowFileFormat[] = "row%d.bin";
inline constexpr char kExtractProjectName[] = "project.json";
inline constexpr char kMenuImportImage[] = "从镜像导入(&M)…";
inline constexpr char kImportTitle[] = "从镜像导入";
inline constexpr char kImportFolderLabel[] = "导入到文件夹:";
inline constexpr char kImportRun[] = "导入";
inline constexpr char kImportRunning[] = "正在导入…";
inline constexpr char kImportNeedsImage[] = "请选择要导入的镜像文件。";
inline constexpr char kImportNeedsFolder[] = "请选择导入到的文件夹。";
inline constexpr char kFmtImportFolderUnusable[] = "文件夹 %s 无法创建。";
// Manifest, image, the image's length, the manifest's.
inline constexpr char kFmtImportManifestMismatch[] =
    "清单 %s 不是镜像 %s 的清单: 镜像为 %llu 字节, 与清单记录的长度 (%llu 字节) 及 SHA-256 不符。";
inline constexpr char kFmtImportManifestLengthMismatch[] =
    "清单 %s 不是镜像 %s 的清单: 镜像为 %llu 字节, SHA-256 与清单相符, 但与清单记录的长度 (%llu 字节) 不符。";
// Manifest, image, the length, the image's SHA-256, the manifest's.
inline constexpr char kFmtImportManifestShaMismatch[] =
    "清单 %s 不是镜像 %s 的清单: 镜像长度 (%llu 字节) 与清单相符, 但 SHA-256 不符 (镜像为 %s, 清单中为 %s)。";
// Manifest, row, offset, size, end, image, the image's end.
inline constexpr char kFmtImportManifestRowPastEnd[] =
    "清单 %s 中文件%d位于 0x%08X (0x%X 字节, 到 0x%08llX), 超出镜像 %s 的末尾 0x%08llX。";
inline constexpr char kFmtImportProjectNotReplayed[] = "工程 %s 无法重放: %s";
// Project, the length of its image, image, the image's length.
inline constexpr char kFmtImportProjectLength[] = "工程 %s 生成的镜像为 %llu 字节, 镜像 %s 为 %llu 字节。";
inline constexpr char kFmtImportInspectFailed[] = "镜像 %s 有 %zu 项检查未通过 (共 %zu 项), 未导入:";
inline constexpr char kImportNothingPlaced[] = "镜像自身的记录没有给出任何文件的位置, 未导入。";
// Row, the record that names it, then what it gives.
inline constexpr char kFmtImportOffsetOnly[] = "文件%d: 未导出, %s 只给出偏移地址 0x%08X, 没有大小";
inline constexpr char kFmtImportSizeOnly[] = "文件%d: 未导出, %s 只给出大小 0x%X, 没有偏移地址";
inline constexpr char kFmtImportPastEnd[] = "文件%d: 未导出, %s 给出的位置 0x%08X (0x%X 字节) 超出镜像末尾 0x%08llX";
inline constexpr char kFmtImportRowIsInput[] = "文件 %s 会覆盖输入的文件, 请导入到其他文件夹。";
inline constexpr char kFmtImportNamesTaken[] = "文件夹中已有 %s, 未导入 (已有的文件不会被覆盖), 请导入到其他文件夹。";
inline constexpr char kFmtImportFolderBusy[] = "文件夹 %s 正在被另一个命令写入, 未导入, 请稍后再试。";
inline constexpr char kFmtImportRowNotWritten[] = "文件 %s 无法写入, 请检查磁盘空间与写入权限!";
inline constexpr char kFmtImportProjectNotWritten[] = "工程文件 %s 无法写入, 请检查磁盘空间与写入权限!";
// The rows do not give the image again: image, then why.
inline constexpr char kFmtImportRebuildFailed[] = "导出的文件不能重新生成镜像 %s, 已删除, 未写入工程: %s";
// Image, address, where, the image's byte, the build's byte.
inline constexpr char kFmtImportRebuildDiffers[] =
    "导出的文件不能重新生成镜像 %s, 已删除, 未写入工程: 首个差异位于 0x%08llX (%s), 镜像 0x%02X, 生成 %s";
// Image, its length, the build's length.
inline constexpr char kFmtImportRebuildLength[] =
    "导出的文件不能重新生成镜像 %s, 已删除, 未写入工程: 镜像 %llu 字节, 生成 %llu 字节";
// Row, its range (kFmtMapRange), size, file.
inline constexpr char kFmtImportRow[] = "文件%d: %s (0x%X 字节) → %s";
inline constexpr char kFmtImportCovered[] = "　　%s 是镜像中 %s 的字节";
inline constexpr char kFmtImportUnder[] = "　　%s 是文件的字节, 位于先写入的 %s 处";
inline constexpr char kImportRowsUnknown[] = "镜像没有记录全部文件, 未写入工程; 已导出的文件可逐个载入。";
// Image, folder, project.
inline constexpr char kFmtImportDone[] = "已将 %s 导入到 %s, 工程 %s 的输出与镜像逐字节相同。";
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
// The output's progress below the dialog while its image is written: MiB written, MiB in all, and
// then MiB per second.
inline constexpr char kFmtWriteProgress[] = "已写入 %.1f / %.1f MiB";
inline constexpr char kFmtWriteProgressSpeed[] = "已写入 %.1f / %.1f MiB, %.1f MiB/s";
inline constexpr char kMsgAskCancelOutput[] = "正在输出文件, 是否取消输出?";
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
inline constexpr char kInspectFileTable[] = "file table";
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
inline constexpr char kFmtInspectCrcMismatch[] = "stored 0x%08llX, computed 0x%08llX";
inline constexpr char kFmtInspectWordMismatch[] = "the word at byte %llu is 0x%08llX, expected 0x%08llX";
inline constexpr char kFmtInspectByteMismatch[] = "byte %llu is 0x%02llX, expected 0x%02llX";
inline constexpr char kFmtInspectCopiesDiffer[] = "they differ first at byte %llu";
inline constexpr char kInspectNoSecondCopy[] = "no copy of the header at 4096, 8192, ... in the image";
// The words of an image's record report in each language, corva-cli's English and the window's
// Chinese: the records, the checks and what a failed check found, each in the order of its kind
// (RecordPart.h, RecordDecode.h). Every number a finding takes is an unsigned long long.
struct ReportWords {
    std::array<const char*, 7> records;
    const char* pszCopyFormat;    // the record, the copy's number
    const char* pszCopiesFormat;  // the record
    std::array<const char*, 7> checks;
    std::array<const char*, 10> findings;
};
inline constexpr ReportWords kReportEnglish = {
    {kInspectImageHeader, kInspectFileTable, kInspectSysInfoRecord, kInspectLoaderHeader, kInspectSysInfoBlock,
     kInspectBurnImageHeader, kInspectImageChecksum},
    kFmtInspectCopy,
    kFmtInspectCopies,
    {kInspectCheckInImage, kInspectCheckLength, kInspectCheckCrc, kInspectCheckFixedWords, kInspectCheckFillBytes,
     kInspectCheckIdentical, kInspectCheckSecondCopy},
    {"", kFmtInspectOutside, kFmtInspectNoChecksum, kFmtInspectLengthMismatch, kFmtInspectReadShort, kFmtInspectCrcMismatch,
     kFmtInspectWordMismatch, kFmtInspectByteMismatch, kFmtInspectCopiesDiffer, kInspectNoSecondCopy},
};
inline constexpr ReportWords kReportChinese = {
    {"文件头", "文件表", "SYSINFO 记录", "Loader 头", "SYSINFO 块", "BurnImage 头", "镜像校验和"},
    "%s副本%d",
    "%s两个副本",
    {"位于镜像内", "镜像长度", "CRC", "固定字", "填充字节", "副本一致", "第二副本"},
    {"", "需要字节 0x%llx 至 0x%llx, 镜像止于 0x%llx", "文件仅有 %llu 字节, 不足以存放4字节校验和",
     "文件有 0x%llx 字节, 文件头记录为 0x%llx", "文件在字节 0x%llx 处无法读取", "存储值 0x%08llX, 计算值 0x%08llX",
     "字节 %llu 处的字为 0x%08llX, 应为 0x%08llX", "字节 %llu 为 0x%02llX, 应为 0x%02llX", "两个副本首个差异位于字节 %llu",
     "镜像中 4096, 8192, ... 处没有文件头的副本"},
};

// Option values, paths and project files, as the command line and project files name them.
inline constexpr std::array<const char*, 3> kPlatformNames = {"r200", "r220", "r260"};
inline constexpr std::array<const char*, 3> kPackModeNames = {"normal", "mcu-only", "cpu-only"};
// corva-cli's factory outputs, refused before anything is written.
inline constexpr char kFmtImageLargerThanPad[] = "the image is %llu bytes (0x%llX), larger than --pad-to %llu (0x%llX)";
inline constexpr char kFmtPastRecordAddressSpace[] =
    "--base 0x%08llX + %llu bytes (0x%llX) ends at 0x%llX, past the 32-bit address space of HEX and S-record files (0x%llX)";
// Input that cannot be taken (an option value, a project file): each error text in both
// languages, corva-cli printing the English one and the window the Chinese one. Arguments are
// texts: "%s" takes the next one, "%N$s" the Nth, so a language may order them its own way or
// leave one out.
struct InputErrorText {
    const char* pszEnglish;
    const char* pszChinese;
    const char* pszCode = nullptr;  // the error's, the same in both languages; none for a word
};
inline constexpr InputErrorText kErrUnknownPlatform = {"%s: unknown platform '%s' (r200, r220 or r260)",
                                                       "%s: 未知的平台 '%s' (可选 r200, r220, r260)", "unknown-platform"};
inline constexpr InputErrorText kErrUnknownPackMode = {"%s: unknown packing mode '%s' (normal, mcu-only or cpu-only)",
                                                       "%s: 未知的打包模式 '%s' (可选 normal, mcu-only, cpu-only)", "unknown-pack-mode"};
inline constexpr InputErrorText kErrBadNumber = {"%s: '%s' is not a 32-bit number (hexadecimal with 0x, or decimal)",
                                                 "%s: '%s' 不是32位数值 (应为以 0x 开头的十六进制数, 或十进制数)", "bad-number"};
inline constexpr InputErrorText kErrBadDecimal = {"%s: '%s' is not a decimal number", "%s: '%s' 不是十进制数", "bad-decimal"};
inline constexpr InputErrorText kErrBadAlignment = {
    "%s: '%s' is not an alignment the window takes (4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048 or 4096)",
    "%s: '%s' 不是可用的对齐数值 (仅支持 4 8 16 32 64 128 256 512 1024 2048 4096)", "align-invalid"};
inline constexpr InputErrorText kErrBadOffset = {"%s: '%s' is not ROW=X with ROW from 1 to 8",
                                                 "%s: '%s' 应为\"文件序号=偏移地址\", 文件序号为1到8", "bad-offset"};
inline constexpr InputErrorText kErrEmptyPath = {"%s: the path is empty", "%s: 路径为空", "empty-path"};
inline constexpr InputErrorText kErrProjectPathNotUtf8 = {"'%s' is not UTF-8 text, which a project file cannot hold",
                                                          "'%s' 不是 UTF-8 文本, 无法写入工程文件", "project-path-not-utf-8"};
// Where, the path, the system's reason.
inline constexpr InputErrorText kErrRelativeWithoutWorkingFolder = {
    "%s: '%s' is relative, and the working folder cannot be found (%s)",
    "%s: '%s' 是相对路径, 但找不到当前工作文件夹 (%s)", "relative-without-working-folder"};
inline constexpr InputErrorText kErrProjectUnreadable = {"%s: cannot read the project file", "%s: 无法读取工程文件", "project-unreadable"};
// A JSON syntax error: the file, the parser's English, then line, column and the text found there
// (or nothing at the end of the file).
inline constexpr char kFmtJsonInvalid[] = "%s: not valid JSON: %s";
inline constexpr InputErrorText kErrJsonInvalid = {kFmtJsonInvalid, "%1$s: 第%3$s行, 第%4$s列有语法错误, 此处为 '%5$s'", "json-invalid"};
inline constexpr InputErrorText kErrJsonEndsEarly = {kFmtJsonInvalid, "%1$s: 第%3$s行, 第%4$s列有语法错误, 文件意外结束", "json-ends-early"};
// The file, the limit in KiB.
inline constexpr InputErrorText kErrProjectTooLarge = {"%s: larger than %s KiB, more than any project holds",
                                                       "%s: 文件大于%s千字节, 超出任何工程文件的大小", "project-too-large"};
inline constexpr InputErrorText kErrProjectTooDeep = {"%s: nested deeper than any project is", "%s: 嵌套层数超出工程文件的结构", "project-too-deep"};
inline constexpr InputErrorText kErrPathHasNul = {"%s: the path contains a NUL character", "%s: 路径中含有空字符", "path-has-nul"};
inline constexpr InputErrorText kErrProjectUnknownKey = {"%s: unknown key '%s'", "%s: 未知的键 '%s'", "unknown-key"};
// The file, the key, the kind of value.
inline constexpr InputErrorText kErrProjectWrongType = {"%s: '%s' must be %s", "%s: '%s' 必须为%s", "wrong-type"};
inline constexpr InputErrorText kErrJsonDuplicateKey = {"%s: duplicate key '%s'", "%s: 键 '%s' 重复出现", "duplicate-key"};
inline constexpr InputErrorText kErrProjectEncoding = {"%s: project files are UTF-8; this one is %s",
                                                       "%s: 工程文件应为 UTF-8 编码, 此文件为%s", "project-encoding"};
// The file, the byte in hex, line, column.
inline constexpr InputErrorText kErrProjectNotUtf8 = {
    "%s: project files are UTF-8; this one is not (byte \\x%s at line %s, column %s)",
    "%1$s: 工程文件应为 UTF-8 编码, 此文件不是 (第%3$s行, 第%4$s列的字节 \\x%2$s)", "project-not-utf-8"};
inline constexpr InputErrorText kEncodingUtf16Le = {"UTF-16 (little-endian)", "UTF-16 (小端)"};
inline constexpr InputErrorText kEncodingUtf16Be = {"UTF-16 (big-endian)", "UTF-16 (大端)"};
inline constexpr InputErrorText kEncodingUtf32Le = {"UTF-32 (little-endian)", "UTF-32 (小端)"};
inline constexpr InputErrorText kEncodingUtf32Be = {"UTF-32 (big-endian)", "UTF-32 (大端)"};
inline constexpr InputErrorText kErrProjectFastbootOffsetUnused = {"%s: the project has no fastboot file for this offset",
                                                                   "%s: 工程中没有 fastboot 文件, 无法使用此偏移地址", "project-fastboot-offset-unused"};
// Manifests, read as strictly as projects: the file first, then the key where there is one.
inline constexpr InputErrorText kErrManifestUnreadable = {"%s: cannot read the manifest", "%s: 无法读取清单文件", "manifest-unreadable"};
// The file, the limit in KiB.
inline constexpr InputErrorText kErrManifestTooLarge = {"%s: larger than %s KiB, more than any manifest holds",
                                                        "%s: 文件大于%s千字节, 超出任何清单文件的大小", "manifest-too-large"};
inline constexpr InputErrorText kErrManifestTooDeep = {"%s: nested deeper than any manifest is",
                                                       "%s: 嵌套层数超出清单文件的结构", "manifest-too-deep"};
inline constexpr InputErrorText kErrManifestEncoding = {"%s: manifests are UTF-8; this one is %s",
                                                        "%s: 清单文件应为 UTF-8 编码, 此文件为%s", "manifest-encoding"};
// The file, the byte in hex, line, column.
inline constexpr InputErrorText kErrManifestNotUtf8 = {
    "%s: manifests are UTF-8; this one is not (byte \\x%s at line %s, column %s)",
    "%1$s: 清单文件应为 UTF-8 编码, 此文件不是 (第%3$s行, 第%4$s列的字节 \\x%2$s)", "manifest-not-utf-8"};
// Where, the number as written, the largest number the key takes.
inline constexpr InputErrorText kErrManifestBadNumber = {"%s: '%s' is not a whole number from 0 to %s",
                                                         "%s: '%s' 不是 0 到 %s 之间的整数", "manifest-bad-number"};
// Where, a number beyond any double as written.
inline constexpr InputErrorText kErrManifestHugeNumber = {"%s: '%s' is beyond any number a manifest holds",
                                                          "%s: '%s' 超出清单中任何数值的范围", "manifest-huge-number"};
inline constexpr InputErrorText kErrManifestBadRow = {"%s: '%s' is not a row number from 1 to 8",
                                                      "%s: '%s' 不是 1 到 8 之间的文件序号", "manifest-bad-row"};
// Where, the row number as written, the row that belongs there.
inline constexpr InputErrorText kErrManifestRowOrder = {"%s: row %s where row %s belongs (rows are listed 1, 2, ... in order)",
                                                        "%1$s: 此处应为文件 %3$s, 而非文件 %2$s (文件按 1, 2, ... 依次列出)", "manifest-row-order"};
inline constexpr InputErrorText kErrManifestMissingKey = {"%s: '%s' is missing", "%s: 缺少 '%s'", "manifest-missing-key"};
inline constexpr InputErrorText kErrManifestUnknownFormat = {"%s: unknown format '%s' (bin, hex or srec)",
                                                             "%s: 未知的格式 '%s' (可选 bin, hex, srec)", "manifest-unknown-format"};
// A policy file of corva-cli check; each names the file (or the key) first.
inline constexpr InputErrorText kErrPolicyUnreadable = {"%s: cannot read the policy", "%s: 无法读取规则文件", "policy-unreadable"};
inline constexpr InputErrorText kErrPolicyTooLarge = {"%s: larger than %s KiB, more than any policy holds",
                                                      "%s: 文件大于%s千字节, 超出任何规则文件的大小", "policy-too-large"};
inline constexpr InputErrorText kErrPolicyTooDeep = {"%s: nested deeper than any policy is", "%s: 嵌套层数超出规则文件的结构",
                                                     "policy-too-deep"};
inline constexpr InputErrorText kErrPolicyEncoding = {"%s: policies are UTF-8; this one is %s", "%s: 规则文件应为 UTF-8 编码, 此文件为%s",
                                                      "policy-encoding"};
inline constexpr InputErrorText kErrPolicyNotUtf8 = {
    "%s: policies are UTF-8; this one is not (byte \\x%s at line %s, column %s)",
    "%1$s: 规则文件应为 UTF-8 编码, 此文件不是 (第%3$s行, 第%4$s列的字节 \\x%2$s)", "policy-not-utf-8"};
inline constexpr InputErrorText kErrPolicyHugeNumber = {"%s: '%s' is beyond any number a policy holds",
                                                        "%s: '%s' 超出规则中任何数值的范围", "policy-huge-number"};
inline constexpr InputErrorText kErrPolicyUnknownKey = {"%s: unknown key '%s'", "%s: 未知的键 '%s'", "policy-unknown-key"};
// Where, what the key takes.
inline constexpr InputErrorText kErrPolicyBadValue = {"%s: expected %s", "%s: 应为%s", "policy-bad-value"};
inline constexpr InputErrorText kErrPolicyNotObject = {"%s: a policy is a JSON object", "%s: 规则文件应为 JSON 对象", "policy-not-object"};
// What policy keys take, as kErrPolicyBadValue says it.
inline constexpr InputErrorText kPolicyTakesSize = {"a size (\"4M\", \"0x1000\" or 4096)", "大小 (如 \"4M\", \"0x1000\" 或 4096)"};
inline constexpr InputErrorText kPolicyTakesGrowth = {"a size or a percentage (\"5%\")", "大小或百分比 (如 \"5%\")"};
inline constexpr InputErrorText kPolicyTakesBool = {"true or false", "true 或 false"};
inline constexpr InputErrorText kPolicyTakesRow = {"a row number from 1 to 8", "1 到 8 之间的文件序号"};
inline constexpr InputErrorText kPolicyTakesText = {"a file name", "文件名"};
inline constexpr InputErrorText kPolicyTakesArray = {"an array", "数组"};
inline constexpr InputErrorText kPolicyTakesObject = {"an object", "对象"};
inline constexpr InputErrorText kPolicyTakesRowOrFile = {"\"row\" or \"file\", one of them", "\"row\" 或 \"file\" 二者之一"};
inline constexpr InputErrorText kPolicyTakesForbid = {"\"overlap\", \"record_over_row\" or \"warning\"",
                                                      "\"overlap\", \"record_over_row\" 或 \"warning\""};
inline constexpr InputErrorText kPolicyTakesSettings = {
    "true, false or names of settings (\"platform\", \"mode\", \"alignment\", \"sysinfo\")",
    "true, false 或设置名 (\"platform\", \"mode\", \"alignment\", \"sysinfo\")"};
// The words of check's and diff's reports of rules and changes: corva-cli's own, English in every
// locale as its other reports are.
inline constexpr char kFmtReportRow[] = "row %d (%s)";
inline constexpr char kFmtReportPickedRow[] = "row %d";
inline constexpr char kFmtReportPickedFile[] = "file %s";
inline constexpr char kReportImage[] = "image";
inline constexpr char kReportRows[] = "rows";
inline constexpr char kReportRecords[] = "records";
inline constexpr char kReportBuildWarnings[] = "build's warnings";
inline constexpr char kReportNone[] = "none";
inline constexpr char kReportAbsent[] = "absent";
inline constexpr char kReportPresent[] = "present";
inline constexpr char kReportNotInBaseline[] = "not in the baseline";
inline constexpr char kReportNoSharedBytes[] = "no shared bytes";
inline constexpr char kReportNoRecordOverRow[] = "no record over a row's bytes";
inline constexpr char kReportListJoin[] = ", ";
// The erase block.
inline constexpr char kFmtReportMultipleOf[] = "a multiple of %s";
// The baseline's value.
inline constexpr char kFmtReportAsInBaseline[] = "%s as in the baseline";
// The limit as written, the baseline's size, the bytes it allows.
inline constexpr char kFmtReportGrowthLimit[] = "%s of %s = %s";
// The growth, the baseline's size, the size now, the growth in percent.
inline constexpr char kFmtReportGrowth[] = "%s (%s to %s, +%.2f%%)";
inline constexpr char kFmtReportRowPair[] = "rows %d and %d";
// The record, the row.
inline constexpr char kFmtReportRecordOverRow[] = "%s over row %d";
inline constexpr char kFmtReportSetting[] = "setting %s";
// A row's or a record's offset and size.
inline constexpr char kFmtReportPlace[] = "%s size %s";
// The output's format, then its padding and base where it has them.
inline constexpr char kFmtReportPaddedTo[] = ", padded to %s";
inline constexpr char kFmtReportBase[] = ", base %s";
inline constexpr char kReportYes[] = "yes";
inline constexpr char kReportNo[] = "no";
inline constexpr char kReportAdded[] = "added";
inline constexpr char kReportRemoved[] = "removed";
inline constexpr char kReportRenamed[] = "renamed";
inline constexpr char kReportMoved[] = "moved";
inline constexpr char kReportResized[] = "resized";
inline constexpr char kReportNewContents[] = "new contents";
inline constexpr char kReportNewSource[] = "new source file";
inline constexpr char kReportChanged[] = "changed";
inline constexpr char kReportNewCrc[] = "new CRC";
// The window's command line: an option given last, without its value.
inline constexpr InputErrorText kErrOptionNeedsValue = {"%s: the option needs a value", "%s: 此选项缺少取值", "option-needs-value"};
inline constexpr InputErrorText kTypeObject = {"an object", "对象"};
inline constexpr InputErrorText kTypeString = {"a string", "字符串"};
inline constexpr InputErrorText kTypeNumber = {"a number or a string", "数字或字符串"};
inline constexpr InputErrorText kTypeRows = {"a list of row objects", "由文件项目对象组成的列表"};
inline constexpr InputErrorText kTypeList = {"a list", "列表"};
inline constexpr InputErrorText kTypeWholeNumber = {"a number", "数字"};
inline constexpr InputErrorText kTypeBoolean = {"true or false", "true 或 false"};

// Rows given as HEX, S-record or ELF files, and images given as HEX or S-record files: what their
// readers refuse. The file's path, then the line or the header.
// The open dialog's second filter, beside the template's "(*.bin)": "description|patterns||".
inline constexpr char kRecordFilesDialogFilter[] = "HEX、S-record 或 ELF 文件|*.hex *.ihex *.srec *.s19 *.s28 *.s37 *.mot *.elf *.axf *.out||";
inline constexpr char kFmtRecordsLineInvalid[] = "%s 第 %llu 行: 不是有效的记录 (%s)";
inline constexpr char kFmtRecordsChecksum[] = "%s 第 %llu 行: 校验和为 0x%02X, 记录内容应为 0x%02X";
inline constexpr char kFmtRecordsOverlap[] = "%s 第 %llu 行: 地址 0x%08llX-0x%08llX 的数据已由前面的记录给出";
inline constexpr char kFmtRecordsPast4GiB[] = "%s 第 %llu 行: 地址超出 4 GiB (0x%llX)";
inline constexpr char kFmtRecordsNoEnd[] = "%s 第 %llu 行: 文件在结束记录之前结束";
inline constexpr char kFmtRecordsNoBytes[] = "%s: 文件中没有任何数据";
inline constexpr char kFmtRecordsTooWide[] = "%s: 数据从 0x%08llX 到 0x%09llX, 超过 4 GiB, 任何文件项目都无法容纳";
inline constexpr char kFmtRecordsWriteFailed[] = "%s: 无法在临时文件夹中写入解码后的数据 (%s)";
inline constexpr char kFmtElfTruncated[] = "%s: %s: 被文件末尾截断 (文件共 %llu 字节)";
inline constexpr char kFmtElfInvalid[] = "%s: %s: %s";
inline constexpr char kFmtElfOverlap[] = "%s: 节 %u (0x%08llX-0x%08llX) 与节 %u 重叠";
inline constexpr char kFmtElfPast4GiB[] = "%s: 节 %u 的地址超出 4 GiB (0x%llX)";
inline constexpr char kFmtElfHeaderPart[] = "ELF 文件头";
inline constexpr char kFmtElfProgramHeader[] = "程序头 %u";
inline constexpr char kFmtElfSectionHeader[] = "节头 %u";
inline constexpr char kFmtElfSectionContents[] = "节 %u 的内容";
inline constexpr char kRecordsReasonNoColon[] = "行首不是 ':'";
inline constexpr char kRecordsReasonNoS[] = "行首不是 'S'";
inline constexpr char kRecordsReasonNotHexDigits[] = "含有非十六进制字符";
inline constexpr char kRecordsReasonLengthMismatch[] = "长度与字节数不符";
inline constexpr char kRecordsReasonUnknownType[] = "未知的记录类型";
inline constexpr char kRecordsReasonLineTooLong[] = "比任何记录都长";
inline constexpr char kRecordsReasonAfterEnd[] = "结束记录之后还有内容";
inline constexpr char kRecordsReasonCrosses64KiB[] = "数据记录跨越 64 KiB 边界";
inline constexpr char kRecordsReasonAddressRecordLength[] = "地址记录或结束记录的长度不对";
inline constexpr char kRecordsReasonRecordCount[] = "记录数与前面的数据记录数不符";
inline constexpr char kRecordsReasonNotElf[] = "不是 ELF 文件";
inline constexpr char kRecordsReasonElfClass[] = "既不是 32 位也不是 64 位";
inline constexpr char kRecordsReasonElfByteOrder[] = "字节序未知";
inline constexpr char kRecordsReasonElfVersion[] = "版本未知";
inline constexpr char kRecordsReasonElfEntrySize[] = "表项大小与其类型不符";
inline constexpr char kRecordsReasonElfSectionCount[] = "节的数量无法读取";
// Signed manifests: key and signature files as read (the file first), and what a check found.
inline constexpr InputErrorText kErrSignFileUnreadable = {"%s: the file cannot be read", "%s: 无法读取文件", "sign-file-unreadable"};
// The file, what it should be (one of the words below).
inline constexpr InputErrorText kErrSignNotMinisign = {"%s: not %s in the minisign format", "%s: 不是 minisign 格式的%s",
                                                       "sign-format-invalid"};
inline constexpr InputErrorText kWordPublicKey = {"a public key", "公钥"};
inline constexpr InputErrorText kWordSecretKey = {"a secret key", "私钥"};
inline constexpr InputErrorText kWordSignature = {"a signature", "签名"};
inline constexpr InputErrorText kErrSignUnknownAlgorithm = {
    "%s: an algorithm other than Ed25519 with BLAKE2b (minisign's default)", "%s: 不是 Ed25519 与 BLAKE2b 算法 (minisign 默认)",
    "sign-algorithm-unknown"};
inline constexpr InputErrorText kErrSignWrongPassword = {"%s: wrong password, or the key is damaged", "%s: 密码错误或私钥已损坏",
                                                         "sign-wrong-password"};
inline constexpr InputErrorText kErrSignKeyCostTooHigh = {"%s: the key asks for more memory to open than 1 GiB",
                                                          "%s: 打开此私钥需要超过 1 GiB 的内存", "sign-key-cost"};
inline constexpr char kMsgSignatureBad[] = "签名不符: 清单已被改动, 或不是此公钥所签";
inline constexpr char kMsgSignatureOtherKey[] = "签名来自另一把密钥";
inline constexpr char kCheckImagePublicKey[] = "清单的签名公钥 (可选):";
inline constexpr char kCheckImageSignatureGood[] = "签名正确 (可信注释: %s)";
inline constexpr char kCheckSignatureNeedsManifest[] = "检查签名需要清单文件。";
inline constexpr char kPublicKeyFileFilter[] = "minisign 公钥 (*.pub)";
// A "0x" text with a character that is no hexadecimal digit: the text as given, and that character.
inline constexpr char kFmtMapRowOffsetBadDigit[] = "文件%d偏移地址 %s 中的 '%s' 不是十六进制数字, 输出时读作 0x%X";
inline constexpr char kFmtMapFieldBadDigit[] = "%s %s 中的 '%s' 不是十六进制数字, 输出时读作 0x%X";
inline constexpr InputErrorText kErrBadHexDigit = {"%s: '%s' is not a 32-bit number: '%s' is no hexadecimal digit",
                                                   "%s: '%s' 不是32位数值: '%s' 不是十六进制数字", "bad-number"};

}  // namespace corva::texts
