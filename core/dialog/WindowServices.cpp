#include "core/dialog/WindowServices.h"

#include "core/files/FileIo.h"

namespace corva {

bool IWindowServices::OpenChosenFile(const std::string& strPath, CInputFile& file)
{
    return file.Open(strPath);
}

void IWindowServices::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    work();
    done();
}

}  // namespace corva
