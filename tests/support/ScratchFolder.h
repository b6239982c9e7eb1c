#pragma once

// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test is done.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Mirel
{

class ScratchFolder
{
public:
    ScratchFolder()
    {
        const std::string pattern = (std::filesystem::temp_directory_path() / "mirel-test-XXXXXX").string();
        std::string buffer = pattern;
        if (mkdtemp(buffer.data()))
            m_Path = buffer;
    }
    ~ScratchFolder()
    {
        if (m_Path.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

} // namespace Mirel
