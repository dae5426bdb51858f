#include "core/files/FullPath.h"

#include <algorithm>
#include <system_error>

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/files/OsFile.h"

namespace corva {

std::string FullPath(const std::string& strPath, const std::filesystem::path& base)
{
    if (strPath.empty()) {
        return {};
    }
    const std::filesystem::path path = os::NameAsCreated(PathFromUtf8(strPath));
    const bool bComplete = path.is_absolute() || os::IsPathTakenAsWritten(path);
    // A relative path goes on from the base's plain form, where "/" and ".." mean what they say.
    const std::filesystem::path full = bComplete ? path : os::PlainSpelling(base) / path;
    // A network share or a \\?\ path is the system's to read: tidying its text would change it.
    if (os::IsPathTakenAsWritten(full)) {
        return Utf8FromPath(full);
    }
    // Up to the last "..", only the system knows which folder is meant ("link/.." is the folder
    // above the link's target); after it, dropping "." and doubled separators changes nothing.
    const auto itLastUp = std::find(std::make_reverse_iterator(full.end()), std::make_reverse_iterator(full.begin()),
                                    std::filesystem::path(".."));
    if (itLastUp == std::make_reverse_iterator(full.begin())) {
        return Utf8FromPath(full.lexically_normal());
    }
    std::filesystem::path head;
    const auto itRest = itLastUp.base();
    for (auto it = full.begin(); it != itRest; ++it) {
        head /= *it;
    }
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(head, ec);
    if (ec) {
        // A folder that does not exist: reported later under the name as given.
        return Utf8FromPath(full);
    }
    std::filesystem::path rest;
    for (auto it = itRest; it != full.end(); ++it) {
        rest /= *it;
    }
    return Utf8FromPath(rest.empty() ? resolved : (resolved / rest).lexically_normal());
}

std::string PortablePath(const std::string& strPath)
{
    return Utf8FromPath(os::PortableSpelling(PathFromUtf8(strPath)));
}

std::string FullPathFromWorkingFolder(const std::string& strPath, const std::string& strWhere)
{
    if (strPath.empty() || PathFromUtf8(strPath).is_absolute()) {
        return FullPath(strPath, {});
    }
    // Asked only now: a deleted working folder matters to relative paths alone.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    if (ec) {
        throw CInputError(texts::kErrRelativeWithoutWorkingFolder, {strWhere, strPath, ec.message()});
    }
    return FullPath(strPath, folder);
}

bool NamesSameFile(const std::string& strFirst, const std::string& strSecond)
{
    if (PathFromUtf8(strFirst).lexically_normal() == PathFromUtf8(strSecond).lexically_normal()) {
        return true;
    }
    const auto identity = os::PathIdentity(PathFromUtf8(strFirst));
    return identity && identity == os::PathIdentity(PathFromUtf8(strSecond));
}

bool NamesAnyOf(const std::string& strPath, const std::vector<std::string>& files)
{
    return std::any_of(files.begin(), files.end(), [&](const std::string& strFile) { return NamesSameFile(strFile, strPath); });
}

}  // namespace corva
