/*
 * Collects the dialog's wording as inline constants, so that all sources including the header
 * share one definition. Formats are tied to their callers: the number, order and width of the
 * conversions must match the arguments passed. Lists are read by position, so their order carries
 * meaning too. Some messages end in a line break and others do not, which is part of the text.
 */
#pragma once

#include <array>

// Every text the user reads, defined once. Formats follow printf: "%d" decimal, "0x%x" lower-case hex.
namespace corva::texts {

inline constexpr char kCaption[] = "QRX417K 烧录文件合并工具 V3.9";
inline constexpr char kDialogFont[] = "新宋体";
inline constexpr int kDialogFontPoints = 11;
// "--version": program name, version.
inline constexpr char kFmtVersion[] = "%s %s\n";

// Same order as the platform rules in Rows.cpp: R200, R220, R260. Those rules go by selected
// index, so reordering the labels alone would pair a label with another platform's rule; the same
// holds for the packing modes below.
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
// The accepted values, powers of two from 4 to 4096, are spelled out as plain text here and again
// in kMsgAlignInvalidOutput, so a change to the set must reach both.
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
// CPU Only has no "image" file, so the names move up: "qrxldr.bin", otherwise proposed for Row2,
// becomes the Row1 name, and "qrx417kr260.bin" takes Row2.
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
// Names five files: image.bin and the four of kR260FileList. The names are literal text here, so a
// change to that list does not reach this message.
inline constexpr char kMsgR260NeedsFiles[] =
    "KR260平台需要导入image.bin, qrxldr.bin, qrx417kr260.bin, bootanim.bin, rom.bin文件!\n请检查文件是否完成导入!";
inline constexpr char kMsgBlankRow[] = "存在尚未载入的文件项目, 无法继续, 请移除空白的文件项目后再试!";
inline constexpr char kMsgBurnImageInvalid[] = "KR260 BurnImage数据不合法, 请检查文件是否正确!";
inline constexpr char kMsgOutputDone[] = "处理完毕，文件输出成功!";
// A row or a record that would lie outside the image, and files that fail during the build.
inline constexpr char kFmtRowOutsideImage[] =
    "文件%d超出镜像范围: 偏移0x%x + 大小0x%x = 0x%llx, 超过镜像长度0x%x, 请检查偏移地址!";
// Position and sum need 64-bit arguments, size and image length 32-bit ones; a mismatch is
// undefined behaviour in printf. The sum is wide because it can pass 32 bits: 0xFFFFFF00 + 0x200 =
// 0x100000100, which would otherwise show as 0x100.
inline constexpr char kFmtRecordOutsideImage[] =
    "%s超出镜像范围: 位置0x%llx + 大小0x%x = 0x%llx, 超过镜像长度0x%x, 无法继续!";
// Index 0 names copy 1 and index 1 copy 2, here and in the three lists below.
inline constexpr std::array<const char*, 2> kRecordSysInfo = {"SYSINFO 记录副本1", "SYSINFO 记录副本2"};
inline constexpr std::array<const char*, 2> kRecordLoaderHeader = {"Loader 头副本1", "Loader 头副本2"};
inline constexpr std::array<const char*, 2> kRecordSysInfoBlock = {"SYSINFO 块副本1", "SYSINFO 块副本2"};
inline constexpr std::array<const char*, 2> kRecordBurnImage = {"BurnImage 头副本1", "BurnImage 头副本2"};
inline constexpr char kFmtRowFileOpenFailed[] = "文件 %s 无法打开, 请检查文件是否存在!\n";
// The hex value is the byte count the file was expected to hold; falling short of it is reported
// as a change since loading.
inline constexpr char kFmtRowFileShort[] = "文件 %s 不足0x%x字节, 文件已被修改, 请重新载入!\n";
inline constexpr char kFmtOutputCreateFailed[] = "输出文件 %s 无法创建!\n";
inline constexpr char kFmtOutputWriteFailed[] = "输出文件 %s 写入失败, 请检查磁盘空间!\n";
inline constexpr char kMsgImageNoMemory[] = "内存不足, 无法生成镜像文件!";

}  // namespace corva::texts
