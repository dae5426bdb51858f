#include "core/project/LayoutFile.h"

#include <stdexcept>

#include "core/base/InputError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/project/ManifestJson.h"
#include "core/project/ProjectFile.h"

namespace corva {

LayoutFile ReadLayoutFile(const std::string& strPath)
{
    LayoutFile file;
    std::string strWhy;
    try {
        ManifestFile manifest = ReadManifestFile(strPath);
        if (manifest.error == ManifestFileError::None) {
            file.manifest = std::move(manifest.manifest);
            return file;
        }
        // A manifest with a value it cannot hold is no project either: its own fault is the reason.
        if (manifest.error == ManifestFileError::BadValue) {
            throw *manifest.why;
        }
        const ProjectFile project = LoadProjectFile(strPath);
        file.project = ChoicesFromProject(project);
        file.givenNames = GivenRowNames(project);
        return file;
    } catch (const CInputError& error) {
        strWhy = error.Message(Language::Chinese);
    } catch (const std::exception& error) {
        // Whatever else a file can provoke is reported, not thrown at the window.
        strWhy = error.what();
    }
    file.strError = FormatText(texts::kFmtCheckWithUnreadable, ShownText(strPath).c_str(), strWhy.c_str());
    return file;
}

}  // namespace corva
